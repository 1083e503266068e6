// Parsing mountinfo and /proc/mounts.
#include <gtest/gtest.h>

#include "drives/linux/mount_table_linux.hpp"

namespace drivlet {
namespace {

// `unescape_mount_field` turns a backslash and exactly three octal digits into one byte. An escape
// with only two digits (`\04`), one with a non-octal digit (`\089`) and a lone backslash are all
// expected back unchanged.
TEST(MountTable, UnescapesOctal) {
    // Each row pairs a raw field with its expected text: `\040` is octal 40, decimal 32, a space;
    // `\011` is a tab, `\012` a newline and `\134` a backslash.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"/media/My\\040Disk", "/media/My Disk"},
        {"/a\\011b\\012c\\134d", "/a\tb\nc\\d"},
        {"/trailing\\04", "/trailing\\04"},
        {"/not\\089octal", "/not\\089octal"},
        {"\\", "\\"},
    };
    for (const auto& [field, text] : rows) {
        // Streaming the field names the failing row in the test output.
        EXPECT_EQ(unescape_mount_field(field), text) << field;
    }
}

// The mount point is the fifth field and the device the third, split at its colon. Type and source
// are the first two fields after the lone `-`, whatever the number of optional fields before it:
// one here, none in the second line, four in the third.
TEST(MountTable, ParsesLines) {
    const auto plain = parse_mountinfo_line(
        "36 35 98:0 / /mnt1 rw,noatime master:1 - ext3 /dev/root rw,errors=continue");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->mount_point, "/mnt1");
    EXPECT_EQ(plain->file_system, "ext3");
    EXPECT_EQ(plain->source, "/dev/root");
    EXPECT_EQ(plain->major, 98u);
    EXPECT_EQ(plain->minor, 0u);

    const auto no_optional =
        parse_mountinfo_line("29 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw,fmask=0022");
    ASSERT_TRUE(no_optional);
    // The mount point comes back unescaped, `\040` becoming the space in "USB Stick".
    EXPECT_EQ(no_optional->mount_point, "/media/USB Stick");

    const auto many_optional = parse_mountinfo_line(
        "40 1 0:52 / /srv rw shared:7 master:3 propagate_from:2 unbindable - nfs4 "
        "server:/export rw");
    ASSERT_TRUE(many_optional);
    // A source with a colon and slashes is kept whole as one field.
    EXPECT_EQ(many_optional->source, "server:/export");
}

// Every one of these lines must yield no entry. The faults are: fields missing after the
// separator; no separator; a device field with no colon or a non-numeric part; a minor of
// 99999999999, above the 32-bit limit of 4294967295; a relative mount point; `-` standing where
// the mount point should be.
TEST(MountTable, SkipsMalformedLines) {
    for (const char* line : {
             "",
             "garbage",
             "36 35 98:0 / /mnt1 rw - ext3",               // no source
             "36 35 98:0 / /mnt1 rw ext3 /dev/root rw",    // no separator
             "36 35 98-0 / /mnt1 rw - ext3 /dev/root rw",  // no major:minor
             "36 35 x:0 / /mnt1 rw - ext3 /dev/root rw",
             "36 35 98:99999999999 / /mnt1 rw - ext3 /dev/root rw",
             "36 35 98:0 / relative rw - ext3 /dev/root rw",
             "36 35 98:0 / - - ext3 /dev/root rw",
             "- - - - - - - - - -",
         }) {
        EXPECT_FALSE(parse_mountinfo_line(line)) << line;
    }
    // Whole-text parsing splits on newlines. It skips unparsable, empty and whitespace-only lines
    // and still reads a last line with no newline, keeping the valid entries in input order.
    const auto mounts = parse_mountinfo(
        "bad line\n"
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "\n"
        "  \n"
        "29 28 8:1 / /boot rw - ext4 /dev/sda1 rw");  // no final newline
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].mount_point, "/boot");
}

// `own_root` is false both when the root field names a folder inside the file system and when it
// is no path at all, as with `net:[...]`. `device_known` is set because mountinfo carries
// major:minor.
TEST(MountTable, TellsAFileSystemsOwnRootFromAFolderOfIt) {
    const auto bind = parse_mountinfo_line("7 1 8:1 /data/.tmp /tmp rw - ext4 /dev/sda1 rw");
    ASSERT_TRUE(bind);
    EXPECT_FALSE(bind->own_root);
    EXPECT_TRUE(bind->device_known);
    const auto namespace_file =
        parse_mountinfo_line("8 1 0:4 net:[4026531840] /run/netns/a rw - nsfs nsfs rw");
    ASSERT_TRUE(namespace_file);
    EXPECT_FALSE(namespace_file->own_root);
}

// Only a mount point ending in " (deleted)" is marked. Text after the marker, or a marker with no
// space before it, leaves the mount unmarked. `/proc/mounts` lines are checked the same way.
TEST(MountTable, MarksMountPointsTheKernelCallsDeleted) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"1 0 8:1 / /gone\\040(deleted) rw - ext4 /dev/sda1 rw", true},
        {"1 0 8:1 / /gone\\040(deleted)x rw - ext4 /dev/sda1 rw", false},
        {"1 0 8:1 / /(deleted) rw - ext4 /dev/sda1 rw", false},
        {"1 0 8:1 / /kept rw - ext4 /dev/sda1 rw", false},
    };
    for (const auto& [line, deleted] : rows) {
        const auto mount = parse_mountinfo_line(line);
        ASSERT_TRUE(mount) << line;
        EXPECT_EQ(mount->marked_deleted, deleted) << line;
    }
    EXPECT_TRUE(parse_proc_mounts("/dev/sda1 /x\\040(deleted) ext4 rw 0 0\n")[0].marked_deleted);
}

// `/proc/mounts` lines carry source, point, type and options with no device numbers, so
// `device_known` stays false. With no root field, `own_root` is true. The line "broken" and the
// relative mount point "relative" are both dropped, leaving two entries.
TEST(MountTable, ReadsProcMountsWithoutDeviceNumbers) {
    const auto mounts = parse_proc_mounts(
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "broken\n"
        "server:/export /net/My\\040Share nfs4 rw 0 0\n"
        "proc relative proc rw 0 0\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].mount_point, "/");
    EXPECT_EQ(mounts[0].file_system, "ext4");
    EXPECT_EQ(mounts[0].source, "/dev/sda1");
    EXPECT_FALSE(mounts[0].device_known);
    EXPECT_EQ(mounts[1].mount_point, "/net/My Share");
    EXPECT_TRUE(mounts[1].own_root);
}

}  // namespace
}  // namespace drivlet
