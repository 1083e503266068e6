/*
 * Checks the Linux mount-table code from parsing through to drive letters. unescape_mount_field
 * undoes the octal escapes in one field, parse_mountinfo_line turns one mountinfo line into a
 * MountEntry or nothing, and parse_mountinfo keeps only the lines that parse. is_volume decides
 * which entries count as drives, and assign_letters places the volumes in a 26-slot DriveLetters
 * table. The local helpers mount and lettered build entries in one short call and render a table
 * as "letter mount point" strings, so a whole assignment compares in one expectation.
 */
#include <gtest/gtest.h>

#include "drives/mounts_linux.hpp"

namespace drivlet {
namespace {

// A backslash followed by exactly three octal digits becomes one byte: \040 is a space, \011 a
// tab, \012 a newline and \134 a backslash. Other backslashes pass through unchanged: an escape
// cut short at the end such as \04, one holding an 8 or 9, and a lone backslash.
TEST(MountTable, UnescapesOctal) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"/media/My\\040Disk", "/media/My Disk"},
        {"/a\\011b\\012c\\134d", "/a\tb\nc\\d"},
        {"/trailing\\04", "/trailing\\04"},
        {"/not\\089octal", "/not\\089octal"},
        {"\\", "\\"},
    };
    for (const auto& [field, text] : rows) {
        EXPECT_EQ(unescape_mount_field(field), text) << field;
    }
}

// The optional fields after the options (master:1 here) vary in number, so the type and source are
// taken from after the lone "-" separator; 98:0 splits into major 98 and minor 0.
TEST(MountTable, ParsesLines) {
    const auto plain = parse_mountinfo_line(
        "36 35 98:0 / /mnt1 rw,noatime master:1 - ext3 /dev/root rw,errors=continue");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->mount_point, "/mnt1");
    EXPECT_EQ(plain->file_system, "ext3");
    EXPECT_EQ(plain->source, "/dev/root");
    EXPECT_EQ(plain->major, 98u);
    EXPECT_EQ(plain->minor, 0u);

    // A line with no optional fields still parses, and its escaped mount point comes back
    // unescaped.
    const auto no_optional =
        parse_mountinfo_line("29 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw,fmask=0022");
    ASSERT_TRUE(no_optional);
    EXPECT_EQ(no_optional->mount_point, "/media/USB Stick");

    // Four optional fields before the separator, and a source containing a colon is kept whole.
    const auto many_optional = parse_mountinfo_line(
        "40 1 0:52 / /srv rw shared:7 master:3 propagate_from:2 unbindable - nfs4 "
        "server:/export rw");
    ASSERT_TRUE(many_optional);
    EXPECT_EQ(many_optional->source, "server:/export");
}

// Each of these is expected to be rejected: no source, no separator, a device number without a
// colon, a non-numeric major, a minor of 99999999999 that does not fit 32 bits, a relative mount
// point, a mount point of "-", and a line made only of dashes.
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
    // Parsing whole text skips the bad, empty and blank lines, and the last line counts without a
    // trailing newline, leaving two entries in file order.
    const auto mounts = parse_mountinfo(
        "bad line\n"
        "28 1 254:0 / / rw - ext4 /dev/vda rw\n"
        "\n"
        "  \n"
        "29 28 8:1 / /boot rw - ext4 /dev/sda1 rw");  // no final newline
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[1].mount_point, "/boot");
}

// Takes minor before major, while MountEntry takes major before minor; the default major of 8
// keeps most rows short.
MountEntry mount(std::string point, std::string type, std::string source, std::uint32_t minor,
                 std::uint32_t major = 8) {
    return MountEntry{std::move(point), std::move(type), std::move(source), major, minor};
}

// proc, cgroup2, binfmt_misc and a squashfs on a loop device are not volumes. tmpfs is one except
// at /dev/shm, /run and below /run, and /running counting shows that the match is on whole path
// components. The root counts even as overlay or rootfs.
TEST(MountTable, WhichMountsAreVolumes) {
    const std::vector<std::pair<MountEntry, bool>> rows = {
        {mount("/", "overlay", "overlay", 1, 0), true},
        {mount("/", "rootfs", "rootfs", 1, 0), true},
        {mount("/proc", "proc", "proc", 2, 0), false},
        {mount("/sys/fs/cgroup", "cgroup2", "cgroup2", 3, 0), false},
        {mount("/snap/core/1", "squashfs", "/dev/loop0", 4, 7), false},
        {mount("/dev/shm", "tmpfs", "tmpfs", 5, 0), false},
        {mount("/run", "tmpfs", "tmpfs", 6, 0), false},
        {mount("/run/user/1000", "tmpfs", "tmpfs", 7, 0), false},
        {mount("/running", "tmpfs", "tmpfs", 8, 0), true},
        {mount("/tmp", "tmpfs", "tmpfs", 9, 0), true},
        {mount("/mnt/ram", "ramfs", "ramfs", 10, 0), true},
        {mount("/home", "btrfs", "/dev/sda2", 2), true},
        {mount("/proc/sys/fs/binfmt_misc", "binfmt_misc", "binfmt_misc", 11, 0), false},
    };
    for (const auto& [entry, volume] : rows) {
        EXPECT_EQ(is_volume(entry), volume) << entry.mount_point << " " << entry.file_system;
    }
}

// Slot 0 is A; empty slots are skipped, so the result lists only the assigned letters, in letter
// order.
std::vector<std::string> lettered(const DriveLetters& letters) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            out.push_back(std::string(1, static_cast<char>('A' + i)) + " " +
                          letters[i]->mount_point);
        }
    }
    return out;
}

// The root takes C although it is listed second; the others follow from D in mount-point order,
// and /proc is dropped as not a volume.
TEST(MountTable, RootIsCAndTheRestFollowInMountPointOrder) {
    const DriveLetters letters = assign_letters({
        mount("/var", "xfs", "/dev/sdc1", 33),
        mount("/", "ext4", "/dev/sda1", 1),
        mount("/boot/efi", "vfat", "/dev/sda15", 15),
        mount("/proc", "proc", "proc", 2, 0),
        mount("/home", "ext4", "/dev/sdb1", 17),
    });
    EXPECT_EQ(lettered(letters),
              (std::vector<std::string>{"C /", "D /boot/efi", "E /home", "F /var"}));
}

// Entries sharing major and minor are one file system, and only the mount with the shortest point
// is kept, so /etc/hosts and /data/sub drop out. The two tmpfs mounts have the same source text
// but different minors, so both stay. /a/long/bind sorts before /srv but loses to it on length.
TEST(MountTable, RepeatedMountsOfOneFileSystemKeepTheShortestPoint) {
    const DriveLetters letters = assign_letters({
        mount("/", "ext4", "/dev/vda", 0, 254),
        mount("/etc/hosts", "ext4", "/dev/vda", 0, 254),  // a bind mount of the root
        mount("/data/sub", "btrfs", "/dev/sdb", 16),      // a subvolume...
        mount("/data", "btrfs", "/dev/sdb", 16),          // ...of this one
        mount("/tmp", "tmpfs", "tmpfs", 40, 0),
        mount("/scratch", "tmpfs", "tmpfs", 41, 0),    // same source text, other file system
        mount("/a/long/bind", "xfs", "/dev/sdc", 32),  // first by name, but longer...
        mount("/srv", "xfs", "/dev/sdc", 32),          // ...than this one
    });
    EXPECT_EQ(lettered(letters),
              (std::vector<std::string>{"C /", "D /data", "E /scratch", "F /srv", "G /tmp"}));
}

// Where two entries share a mount point the later one counts: C gets the ext4 root, not rootfs, D
// gets the vfat mount from /dev/sdc1, and E stays empty.
TEST(MountTable, ALaterMountHidesTheEarlierOnTheSamePoint) {
    const DriveLetters letters = assign_letters({
        mount("/", "rootfs", "rootfs", 1, 0),
        mount("/", "ext4", "/dev/sda1", 1),
        mount("/mnt", "ext4", "/dev/sdb1", 17),
        mount("/mnt", "vfat", "/dev/sdc1", 33),
    });
    ASSERT_TRUE(letters['C' - 'A']);
    EXPECT_EQ(letters['C' - 'A']->file_system, "ext4");
    ASSERT_TRUE(letters['D' - 'A']);
    EXPECT_EQ(letters['D' - 'A']->source, "/dev/sdc1");
    EXPECT_FALSE(letters['E' - 'A']);
}

// With the root on C and 30 more volumes, D to Z take the first 23, /mnt/v00 to /mnt/v22. A and B
// stay empty, so 24 letters are used in all. The zero padding makes name order follow number
// order.
TEST(MountTable, VolumesBeyondZAreNotShown) {
    std::vector<MountEntry> mounts = {mount("/", "ext4", "/dev/sda1", 1)};
    for (std::uint32_t i = 0; i < 30; ++i) {
        const std::string name = "/mnt/v" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        mounts.push_back(mount(name, "ext4", "/dev/sd" + std::to_string(i), 100 + i));
    }
    const DriveLetters letters = assign_letters(mounts);
    EXPECT_FALSE(letters[0]);
    EXPECT_FALSE(letters[1]);
    ASSERT_TRUE(letters[25]);
    EXPECT_EQ(letters[3]->mount_point, "/mnt/v00");
    EXPECT_EQ(letters[25]->mount_point, "/mnt/v22");
    EXPECT_EQ(lettered(letters).size(), 24u);
}

// Without a root, C stays empty and the first other volume still starts at D.
TEST(MountTable, NoRootLeavesCFree) {
    const DriveLetters letters = assign_letters({mount("/data", "ext4", "/dev/sdb1", 17)});
    EXPECT_EQ(lettered(letters), (std::vector<std::string>{"D /data"}));
}

}  // namespace
}  // namespace drivlet
