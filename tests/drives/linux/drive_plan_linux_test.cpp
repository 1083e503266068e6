// The plan of the Linux choice: file systems, their calls and where they run, the letters.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "drives/linux/drive_plan_linux.hpp"
#include "support/mount_rows.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::folder_mounted;
using testing::mounted;

// The plan of a mount table whose devices the system's records do not know.
DrivePlan plan_of(const std::vector<MountEntry>& mounts) {
    // Runs the planning steps in order: layout, then file systems grouped from mounts and layout,
    // then the plan. Each file system gets default FileSystemFacts, so none is marked as a boot
    // medium.
    const SystemLayout layout = read_layout(mounts, false);
    const FileSystems file_systems = group_file_systems(mounts, layout);
    return plan_drives(mounts, layout, file_systems,
                       std::vector<FileSystemFacts>(file_systems.size()));
}

// What the folder checks of the given mounts answer: a single file each.
std::vector<bool> single_files_at(const DrivePlan& plan, const std::set<std::size_t>& mounts) {
    // A call answers true only if it is a folder check of one of the given mounts; volume queries
    // and other mounts' checks answer false.
    std::vector<bool> single_file(plan.calls.size());
    for (std::size_t c = 0; c < plan.calls.size(); ++c) {
        single_file[c] =
            plan.calls[c].kind == CallKind::FOLDER_CHECK && mounts.contains(plan.calls[c].mount);
    }
    return single_file;
}

// The mount each letter stands at.
using LetteredMounts = std::array<std::optional<std::size_t>, 26>;

// letter_drives gives, for each letter, a drive index and a standing index into that drive's at
// list; this maps that pair to the mount's index in the table.
LetteredMounts at_letters(const DrivePlan& plan, const DriveLetters& letters) {
    LetteredMounts at;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            at[i] = plan.drives[letters[i]->drive].at[letters[i]->standing].mount;
        }
    }
    return at;
}

LetteredMounts letters_of(const std::vector<MountEntry>& mounts,
                          const std::set<std::size_t>& single_files = {}) {
    const DrivePlan plan = plan_of(mounts);
    return at_letters(plan, letter_drives(mounts, plan, single_files_at(plan, single_files)));
}

// "C /" for the root at C:, and so on.
std::vector<std::string> lettered(const std::vector<MountEntry>& mounts,
                                  const std::set<std::size_t>& single_files = {}) {
    const LetteredMounts letters = letters_of(mounts, single_files);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            out.push_back(std::string(1, static_cast<char>('A' + i)) + " " +
                          mounts[*letters[i]].mount_point);
        }
    }
    return out;
}

// The root takes C wherever it sits in the table. The rest take D onward in byte order of their
// mount points, so "/Zeta" precedes "/home" because 'Z' (0x5A) sorts below 'h' (0x68).
TEST(Letters, RootIsCAndTheRestFollowInByteOrder) {
    EXPECT_EQ(lettered({
                  mounted("/var", "xfs", "/dev/sdc1", 11),
                  mounted("/", "ext4", "/dev/sda1", 8),
                  mounted("/Zeta", "ext4", "/dev/sdd1", 9),
                  mounted("/home", "ext4", "/dev/sdb1", 10),
              }),
              (std::vector<std::string>{"C /", "D /Zeta", "E /home", "F /var"}));
}

// Each of "/" and "/mnt" is mounted twice, and letters C and D point at indices 1 and 3, the later
// entry of each pair.
TEST(Letters, ALaterMountHidesTheEarlierOnTheSamePoint) {
    const std::vector<MountEntry> mounts = {
        mounted("/", "rootfs", "rootfs", 0, 1),
        mounted("/", "ext4", "/dev/sda1", 8),
        mounted("/mnt", "ext4", "/dev/sdb1", 9),
        mounted("/mnt", "vfat", "/dev/sdc1", 10),
    };
    EXPECT_EQ(lettered(mounts), (std::vector<std::string>{"C /", "D /mnt"}));
    const auto letters = letters_of(mounts);
    EXPECT_EQ(*letters['C' - 'A'], 1u);
    EXPECT_EQ(*letters['D' - 'A'], 3u);
}

TEST(Letters, WhenTheyRunOutFixedDrivesComeFirstThenMediaSharesRamAndUnknown) {
    std::vector<MountEntry> mounts = {mounted("/", "ext4", "/dev/sda1", 8)};
    const auto add = [&mounts](const std::string& point, const std::string& type,
                               std::uint32_t major) {
        // The minor is size + 1, so no two added mounts share a device number and each forms its
        // own file system despite the shared source "x".
        mounts.push_back(
            mounted(point, type, "x", major, static_cast<std::uint32_t>(mounts.size() + 1)));
    };
    for (int i = 0; i < 20; ++i) {
        // Zero-padding makes byte order match numeric order, so ram18 and ram19 are the last two
        // RAM disks.
        add("/a/ram" + std::string(i < 10 ? "0" : "") + std::to_string(i), "tmpfs", 0);
    }
    add("/b/mystery", "fuse.unknown", 0);
    add("/c/share", "nfs4", 0);
    add("/d/cd", "iso9660", 0);
    for (int i = 0; i < 3; ++i) {
        add("/z/disk" + std::to_string(i), "ext4", 8);
    }
    // 26 candidates for 23 letters: the unknown one and the last two RAM disks
    // get none; the rest keep mount-point order.
    std::vector<std::string> expected = {"C /"};
    for (int i = 0; i < 18; ++i) {
        expected.push_back(std::string(1, static_cast<char>('D' + i)) + " /a/ram" +
                           (i < 10 ? "0" : "") + std::to_string(i));
    }
    expected.insert(expected.end(),
                    {"V /c/share", "W /d/cd", "X /z/disk0", "Y /z/disk1", "Z /z/disk2"});
    EXPECT_EQ(lettered(mounts), expected);
}

// Without a root mount C stays empty, and the first other drive still starts at D.
TEST(Letters, NoRootLeavesCFree) {
    EXPECT_EQ(lettered({mounted("/data", "ext4", "/dev/sdb1", 8)}),
              (std::vector<std::string>{"D /data"}));
}

// The root's bind stays with C. The btrfs subvolume and its parent share 0:40 and stand once, at
// /data. Two tmpfs mounts with the same source but different minors are two drives. The xfs root
// mount /srv wins over its folder bind that sorts first. The tmpfs at 0:43 gets no letter at
// either of its mounts.
TEST(FileSystems, OneDriveEachAtItsRepresentativeMount) {
    EXPECT_EQ(lettered({
                  mounted("/", "ext4", "/dev/vda", 254),
                  folder_mounted("/etc/hosts", "ext4", "/dev/vda", 254),    // a bind of the root
                  folder_mounted("/data/sub", "btrfs", "/dev/sdb", 0, 40),  // a subvolume...
                  folder_mounted("/data", "btrfs", "/dev/sdb", 0, 40),      // ...of this one
                  mounted("/tmp", "tmpfs", "tmpfs", 0, 41),
                  mounted("/scratch", "tmpfs", "tmpfs", 0, 42),  // same source, other file system
                  folder_mounted("/a/long/bind", "xfs", "/dev/sdc", 8),  // shorter by name, but a
                  mounted("/srv", "xfs", "/dev/sdc", 8),         // folder of this one's own root
                  mounted("/mnt/wslg", "tmpfs", "none", 0, 43),  // machinery, and so is
                  folder_mounted("/tmp/.X11-unix", "tmpfs", "none", 0, 43),  // its bind elsewhere
              }),
              (std::vector<std::string>{"C /", "D /data", "E /scratch", "F /srv", "G /tmp"}));
}

// Mounts 1 and 2 are single-file binds of sda1 and mount 3 is a folder on that disk; mount 4 is
// sdb1's only mount and is a single file. The plan holds three drives: root, sda1 and sdb1.
TEST(FileSystems, BoundSingleFilesAreDroppedAfterTheirChecks) {
    const std::vector<MountEntry> mounts = {
        mounted("/", "overlay", "overlay", 0, 1),
        folder_mounted("/srv/hosts", "ext4", "/dev/sda1", 8),        // a file...
        folder_mounted("/srv/hostname", "ext4", "/dev/sda1", 8),     // ...and another...
        folder_mounted("/var/www/html", "ext4", "/dev/sda1", 8),     // ...of this folder's disk
        folder_mounted("/srv/resolv.conf", "ext4", "/dev/sdb1", 9),  // a disk of files only
    };
    const DrivePlan plan = plan_of(mounts);
    ASSERT_EQ(plan.drives.size(), 3u);
    const auto standing_at = [&plan](std::size_t drive) {
        std::vector<std::size_t> at;
        for (const Standing& standing : plan.drives[drive].at) {
            at.push_back(standing.mount);
        }
        return at;
    };
    // Each bind mount of a disk waits for its check, shortest first; the root
    // needs none.
    EXPECT_EQ(standing_at(0), (std::vector<std::size_t>{0}));
    EXPECT_EQ(standing_at(1), (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(standing_at(2), (std::vector<std::size_t>{4}));
    // With mounts 1, 2 and 4 found to be single files, sda1's drive moves past both files to stand
    // at mount 3 on D. sdb1's only mount is dropped, so E stays empty.
    const LetteredMounts letters =
        at_letters(plan, letter_drives(mounts, plan, single_files_at(plan, {1, 2, 4})));
    EXPECT_EQ(*letters['C' - 'A'], 0u);
    EXPECT_EQ(*letters['D' - 'A'], 3u);
    EXPECT_FALSE(letters['E' - 'A']);
    // A check that never answered leaves the mount standing.
    EXPECT_EQ(at_letters(plan, letter_drives(mounts, plan, {}))['D' - 'A'], 1u);
}

// A mount table, and every call its plan makes: "query /srv" for a volume
// query made in line, "check /x beneath /mnt/f" for a folder check made by
// the helper process of the mount that may hang above it, "... unkillable"
// when a FUSE file system at or above it may keep that helper past SIGKILL.
struct CallsCase {
    const char* name;
    std::vector<MountEntry> mounts;
    std::vector<std::string> calls;
};

// A failed row reads by its name.
void PrintTo(const CallsCase& row, std::ostream* out) {
    *out << row.name;
}

class PlannedCalls : public ::testing::TestWithParam<CallsCase> {};

// Each planned call is turned into the row's text form and the whole list is compared, so the
// order of the calls is checked as well.
TEST_P(PlannedCalls, AskEachMountWhereItCannotHoldUpTheRest) {
    const CallsCase& row = GetParam();
    const DrivePlan plan = plan_of(row.mounts);
    std::vector<std::string> calls;
    for (const PlannedCall& call : plan.calls) {
        std::string text = call.kind == CallKind::FOLDER_CHECK ? "check " : "query ";
        text += row.mounts[call.mount].mount_point;
        if (call.beneath) {
            text += " beneath " + row.mounts[*call.beneath].mount_point;
        }
        if (call.outlasts_kill) {
            text += " unkillable";
        }
        calls.push_back(text);
    }
    EXPECT_EQ(calls, row.calls);
}

// In these rows a share or overlay root is queried beneath itself. A mount below a FUSE mount is
// marked unkillable. The innermost mount that may hang above a call takes it. A FUSE root makes no
// other call beneath it or unkillable. "/network" does not count as beneath "/net" because
// matching is by whole path components.
INSTANTIATE_TEST_SUITE_P(
    Rows, PlannedCalls,
    ::testing::Values(
        CallsCase{.name = "a_plain_machine_asks_everything_in_line",
                  .mounts = {mounted("/", "ext4", "/dev/sda1", 8, 1),
                             mounted("/home", "ext4", "/dev/sda2", 8, 2),
                             mounted("/tmp", "tmpfs", "tmpfs", 0, 30)},
                  .calls = {"query /tmp", "query /", "query /home"}},
        CallsCase{.name = "a_share_asks_itself_in_a_helper",
                  .mounts = {mounted("/", "ext4", "/dev/sda1", 8, 1),
                             mounted("/net", "nfs4", "server:/export", 0, 40)},
                  .calls = {"query /net beneath /net", "query /"}},
        CallsCase{.name = "a_container_root_that_may_hang_asks_itself",
                  .mounts = {mounted("/", "overlay", "overlay", 0, 20)},
                  .calls = {"query / beneath /"}},
        CallsCase{.name = "a_bound_disk_folder_beneath_fuse_is_checked_there",
                  .mounts = {mounted("/", "ext4", "/dev/sda1", 8, 1),
                             mounted("/mnt/f", "fuse.x", "x", 0, 50),
                             folder_mounted("/mnt/f/data", "ext4", "/dev/sdb1", 8, 17)},
                  .calls = {"query /mnt/f beneath /mnt/f unkillable", "query /",
                            "check /mnt/f/data beneath /mnt/f unkillable",
                            "query /mnt/f/data beneath /mnt/f unkillable"}},
        CallsCase{
            .name = "the_innermost_mount_that_may_hang_takes_the_call",
            .mounts = {mounted("/", "ext4", "/dev/sda1", 8, 1), mounted("/a", "fuse.x", "x", 0, 50),
                       mounted("/a/b", "nfs4", "s:/x", 0, 51),
                       mounted("/a/b/c", "tmpfs", "tmpfs", 0, 52)},
            .calls = {"query /a beneath /a unkillable", "query /a/b beneath /a/b unkillable",
                      "query /a/b/c beneath /a/b unkillable", "query /"}},
        CallsCase{.name = "a_fuse_root_counts_for_no_call",
                  .mounts = {mounted("/", "fuse.fuse-overlayfs", "fuse-overlayfs", 0, 20),
                             mounted("/data", "nfs4", "s:/x", 0, 21)},
                  .calls = {"query / beneath /", "query /data beneath /data"}},
        CallsCase{.name = "a_name_that_only_starts_alike_is_not_beneath",
                  .mounts = {mounted("/", "ext4", "/dev/sda1", 8, 1),
                             mounted("/net", "nfs4", "s:/x", 0, 40),
                             mounted("/network", "tmpfs", "tmpfs", 0, 41)},
                  .calls = {"query /net beneath /net", "query /network", "query /"}}),
    testing::RowName());

}  // namespace
}  // namespace drivlet

namespace drivlet {
namespace {

// A mount table, the mount points whose file system holds a root layer's
// image (the boot medium), and where every drive stands.
struct RolesCase {
    const char* name;
    std::vector<MountEntry> mounts;
    std::vector<std::string> boot_media;
    std::vector<std::string> lettered;
};

// A failed row reads by its name.
void PrintTo(const RolesCase& row, std::ostream* out) {
    *out << row.name;
}

class Roles : public ::testing::TestWithParam<RolesCase> {};

// Returns a copy with super_options replaced, such as an overlay's lowerdir and upperdir list.
MountEntry with_options(MountEntry mount, std::string_view options) {
    mount.super_options = options;
    return mount;
}

// Each boot-medium mount point marks its whole file system through of_mount, so every mount of
// that file system shares the flag. No folder check is answered, so letter_drives gets an empty
// answer list.
TEST_P(Roles, TheRootsLayersAreItsOwnAndTheBootMediumStandsOnce) {
    const RolesCase& row = GetParam();
    const SystemLayout layout = read_layout(row.mounts, false);
    const FileSystems file_systems = group_file_systems(row.mounts, layout);
    std::vector<FileSystemFacts> facts(file_systems.size());
    for (const std::string& medium : row.boot_media) {
        for (std::size_t i = 0; i < row.mounts.size(); ++i) {
            if (row.mounts[i].mount_point == medium) {
                facts[file_systems.of_mount(i)].boot_medium = true;
            }
        }
    }
    const DrivePlan plan = plan_drives(row.mounts, layout, file_systems, facts);
    const LetteredMounts letters = at_letters(plan, letter_drives(row.mounts, plan, {}));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            out.push_back(std::string(1, static_cast<char>('A' + i)) + " " +
                          row.mounts[*letters[i]].mount_point);
        }
    }
    EXPECT_EQ(out, row.lettered);
}

// In these rows the jffs2 file system at /overlay, named as upperdir, belongs to the root and gets
// no letter, nor does its bind. The iso9660 medium mounted twice stands once, at the shorter
// /run/live/medium. A root that is a folder bind is never dropped as a layer. The composefs root
// claims the btrfs folders beneath it, leaving only /var/mnt/games a letter.
INSTANTIATE_TEST_SUITE_P(
    Rows, Roles,
    ::testing::Values(
        RolesCase{.name = "a_flash_layer_is_the_roots",
                  .mounts = {with_options(mounted("/", "overlay", "overlayfs:/overlay", 0, 17),
                                          "rw,lowerdir=/,upperdir=/overlay/upper"),
                             mounted("/overlay", "jffs2", "/dev/mtdblock5", 31, 5),
                             folder_mounted("/srv/www", "jffs2", "/dev/mtdblock5", 31, 5)},
                  .lettered = {"C /"}},
        RolesCase{.name = "the_boot_medium_stands_at_its_shortest_mount_point",
                  .mounts = {mounted("/", "overlay", "overlay", 0, 28),
                             mounted("/usr/lib/live/mount/medium", "iso9660", "/dev/sr0", 11),
                             mounted("/run/live/medium", "iso9660", "/dev/sr0", 11),
                             mounted("/media/user/Data", "ext4", "/dev/sda2", 8, 2)},
                  .boot_media = {"/run/live/medium"},
                  .lettered = {"C /", "D /media/user/Data", "E /run/live/medium"}},
        RolesCase{.name = "the_root_is_never_a_layer",
                  .mounts = {folder_mounted("/", "xfs", "/dev/vda4", 252, 4),
                             mounted("/sysroot", "xfs", "/dev/vda4", 252, 4),
                             folder_mounted("/var", "xfs", "/dev/vda4", 252, 4)},
                  .lettered = {"C /"}},
        RolesCase{.name = "the_physical_root_under_a_composefs_root",
                  .mounts = {mounted("/", "overlay", "composefs", 0, 33),
                             folder_mounted("/sysroot", "btrfs", "/dev/vda3", 0, 35),
                             folder_mounted("/var", "btrfs", "/dev/vda3", 0, 35),
                             folder_mounted("/var/home", "btrfs", "/dev/vda3", 0, 35),
                             mounted("/var/mnt/games", "ext4", "/dev/vdb1", 252, 17)},
                  .lettered = {"C /", "D /var/mnt/games"}}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
