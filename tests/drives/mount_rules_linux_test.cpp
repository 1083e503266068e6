/*
 * Tests the Linux drive rules in three parts: `drive_kind` decides from a mount and its device
 * facts whether the mount is a drive and of which kind, and a letter pipeline turns a mount table
 * into lettered drives. The pipeline runs `group_file_systems` into `choose_drives` into
 * `drop_bound_files` into `assign_letters`, and each step takes the previous one's output, with
 * indexes into the same mount vector throughout. The last part checks `names_device_by_source` and
 * `may_hang`, which judge a mount by its type and device numbers rather than by what its source
 * text looks like.
 */
#include <gtest/gtest.h>

#include "drives/drive_type.hpp"
#include "drives/mount_rules_linux.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

// A mount, what its device says, and whether it is a drive and of which kind.
struct KindCase {
    // Label for the test output and for `RowName`.
    const char* name;
    // Input mount, built with the local `mounted` below.
    MountEntry mount;
    // Device facts found for the mount. Rows that omit it pass a default-constructed
    // `DeviceFacts`.
    DeviceFacts device;
    // Expected drive code from `drive_code`, or empty when the mount must not become a drive at
    // all.
    std::optional<std::uint32_t> kind;  // nothing: never a drive
};

// Builds a mount from its point, type, source and major number only: the source defaults to "none"
// and the major to 0, and every other field keeps its default. The letter tests below set `minor`
// and `own_root` by hand where they matter.
MountEntry mounted(std::string point, std::string type, std::string source = "none",
                   std::uint32_t major = 0) {
    return {.mount_point = std::move(point),
            .file_system = std::move(type),
            .source = std::move(source),
            .major = major};
}

// Facts for a plain disk partition: a kernel name only, not removable, and no partition type.
const DeviceFacts DISK{.kernel_name = "sda1"};

class DriveKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(DriveKind, DecidesDriveOrNotAndWhichKind) {
    const KindCase& row = GetParam();
    // `drive_kind` returns an optional code, so a row whose `kind` is empty expects no value at
    // all, not zero.
    EXPECT_EQ(drive_kind(row.mount, row.device), row.kind);
}

// Expected outcomes: the root is always a drive, FIXED unless it lies in memory. System, boot,
// container and helper paths are excluded only at whole path components, so "/running" and
// "/procedures" still count. The ESP partition type excludes a mount wherever it sits. RAM and
// optical kinds follow the type or the device's kernel name, never the source text, so
// "/dev/ramvg" and "/dev/srvvg" on dm devices are FIXED. An SD card is REMOVABLE even as the root,
// while eMMC is FIXED. An unrecognized block type on major 8 is FIXED, and an unknown fuse type is
// UNKNOWN.
INSTANTIATE_TEST_SUITE_P(
    Rows, DriveKind,
    ::testing::Values(
        // The root is C:, whatever it is.
        KindCase{.name = "root_on_disk",
                 .mount = mounted("/", "ext4", "/dev/sda1", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        KindCase{.name = "container_root",
                 .mount = mounted("/", "overlay", "overlay"),
                 .kind = drive_code::FIXED},
        KindCase{.name = "snap_root",
                 .mount = mounted("/", "squashfs", "/dev/loop0", 7),
                 .kind = drive_code::FIXED},
        KindCase{.name = "initial_root",
                 .mount = mounted("/", "rootfs", "rootfs"),
                 .kind = drive_code::FIXED},
        KindCase{.name = "root_in_memory",
                 .mount = mounted("/", "tmpfs", "tmpfs"),
                 .kind = drive_code::RAMDISK},
        // The system's places.
        KindCase{.name = "proc", .mount = mounted("/proc", "proc")},
        KindCase{.name = "under_sys", .mount = mounted("/sys/fs/cgroup", "tmpfs")},
        KindCase{.name = "dev_shm", .mount = mounted("/dev/shm", "tmpfs")},
        KindCase{.name = "run_user", .mount = mounted("/run/user/1000", "tmpfs")},
        KindCase{.name = "var_run_secrets", .mount = mounted("/var/run/secrets/x", "tmpfs")},
        KindCase{.name = "run_media_itself", .mount = mounted("/run/media", "tmpfs")},
        KindCase{.name = "removable_media_under_run",
                 .mount = mounted("/run/media/al/USB", "vfat", "/dev/sdb1", 8),
                 .device = {.kernel_name = "sdb1", .removable = true},
                 .kind = drive_code::REMOVABLE},
        KindCase{.name = "a_name_that_only_starts_alike",
                 .mount = mounted("/running", "tmpfs"),
                 .kind = drive_code::RAMDISK},
        KindCase{.name = "procedures",
                 .mount = mounted("/procedures", "ext4", "/dev/sdc1", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        // Boot partitions.
        KindCase{.name = "boot", .mount = mounted("/boot", "ext4", "/dev/sda2", 8), .device = DISK},
        KindCase{.name = "boot_efi",
                 .mount = mounted("/boot/efi", "vfat", "/dev/sda1", 8),
                 .device = DISK},
        KindCase{.name = "efi", .mount = mounted("/efi", "vfat", "/dev/sda1", 8), .device = DISK},
        KindCase{.name = "esp_elsewhere",
                 .mount = mounted("/mnt/esp", "vfat", "/dev/sda1", 8),
                 .device = {.kernel_name = "sda1",
                            .partition_type = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B"}},
        KindCase{.name = "other_partition_type",
                 .mount = mounted("/mnt/data", "vfat", "/dev/sda4", 8),
                 .device = {.kernel_name = "sda4",
                            .partition_type = "ebd0a0a2-b9e5-4433-87c0-68b6b72699c7"},
                 .kind = drive_code::FIXED},
        KindCase{.name = "bootcamp",
                 .mount = mounted("/bootcamp", "ntfs3", "/dev/sda3", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        // Container and cluster machinery.
        KindCase{.name = "overlay_layer", .mount = mounted("/mnt/merged", "overlay", "overlay")},
        KindCase{.name = "aufs_layer", .mount = mounted("/mnt/aufs", "aufs", "none")},
        KindCase{.name = "docker_thin_volume",
                 .mount = mounted("/mnt/thin", "xfs", "/dev/mapper/docker-8:1-1-abc", 253),
                 .device = DISK},
        KindCase{.name = "docker_data",
                 .mount = mounted("/var/lib/docker/volumes/v", "ext4", "/dev/sda1", 8),
                 .device = DISK},
        KindCase{.name = "podman",
                 .mount = mounted("/var/lib/containers/storage", "xfs", "/dev/sda1", 8),
                 .device = DISK},
        KindCase{.name = "lxd",
                 .mount = mounted("/var/lib/lxd/storage-pools/p", "btrfs", "/dev/sdb", 8),
                 .device = DISK},
        KindCase{.name = "snap_data", .mount = mounted("/var/snap/lxd/common/ns", "tmpfs")},
        KindCase{.name = "kubelet_elsewhere",
                 .mount = mounted("/data/kubelet/pods/p/volumes/x", "tmpfs")},
        KindCase{.name = "kubelet_plugins_elsewhere",
                 .mount = mounted("/data/kubelet/plugins/csi/globalmount", "ext4", "/dev/sdd", 8),
                 .device = DISK},
        KindCase{.name = "containerd_state_in_a_pod",
                 .mount = mounted("/host/var/run/containerd/x/rootfs", "overlay")},
        KindCase{.name = "a_folder_named_kubelet",
                 .mount = mounted("/srv/kubelet", "ext4", "/dev/sde1", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        // Package images and helper file systems.
        KindCase{.name = "snap", .mount = mounted("/snap/core/1", "squashfs", "/dev/loop0", 7)},
        KindCase{.name = "erofs_image", .mount = mounted("/opt/image", "erofs", "/dev/loop1", 7)},
        KindCase{.name = "snapfuse", .mount = mounted("/snap/x/1", "fuse.snapfuse", "snapfuse")},
        KindCase{.name = "appimage_type",
                 .mount = mounted("/opt/app", "fuse.Krita.AppImage", "Krita")},
        KindCase{.name = "appimage_place", .mount = mounted("/tmp/.mount_Abc", "fuse.other", "x")},
        KindCase{.name = "gvfs",
                 .mount = mounted("/home/u/.gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse")},
        KindCase{.name = "portal", .mount = mounted("/home/u/doc", "fuse.portal", "portal")},
        KindCase{.name = "binfmt", .mount = mounted("/mnt/binfmt", "binfmt_misc", "binfmt_misc")},
        KindCase{.name = "rootfs_away", .mount = mounted("/mnt/initial", "rootfs", "rootfs")},
        // WSL's own mounts.
        KindCase{.name = "wsl", .mount = mounted("/mnt/wsl", "tmpfs")},
        KindCase{.name = "wslg_doc", .mount = mounted("/mnt/wslg/doc", "overlay")},
        KindCase{.name = "wsl_lib", .mount = mounted("/usr/lib/wsl/lib", "overlay")},
        KindCase{.name = "windows_drive",
                 .mount = mounted("/mnt/c", "9p", "C:\\"),
                 .kind = drive_code::REMOTE},
        // Types, the first that fits.
        KindCase{.name = "optical_by_type",
                 .mount = mounted("/media/cd", "iso9660", "/dev/sr0", 11),
                 .device = {.kernel_name = "sr0", .removable = true},
                 .kind = drive_code::CDROM},
        KindCase{.name = "optical_by_device",
                 .mount = mounted("/media/dvd", "auto", "/dev/sr1", 11),
                 .device = {.kernel_name = "sr1"},
                 .kind = drive_code::CDROM},
        KindCase{.name = "udf",
                 .mount = mounted("/media/bd", "udf", "/dev/sr2", 11),
                 .kind = drive_code::CDROM},
        KindCase{.name = "tmpfs", .mount = mounted("/tmp", "tmpfs"), .kind = drive_code::RAMDISK},
        KindCase{
            .name = "ramfs", .mount = mounted("/mnt/ram", "ramfs"), .kind = drive_code::RAMDISK},
        KindCase{.name = "zram",
                 .mount = mounted("/mnt/zram", "ext4", "/dev/zram0", 252),
                 .device = {.kernel_name = "zram0"},
                 .kind = drive_code::RAMDISK},
        KindCase{.name = "ram_device",
                 .mount = mounted("/mnt/rd", "ext2", "/dev/ram0", 1),
                 .device = {.kernel_name = "ram0"},
                 .kind = drive_code::RAMDISK},
        // The source text names no type: volume groups named like devices.
        KindCase{.name = "volume_group_named_like_an_optical_drive",
                 .mount = mounted("/srv/data", "xfs", "/dev/srvvg/data", 253),
                 .device = {.kernel_name = "dm-3"},
                 .kind = drive_code::FIXED},
        KindCase{.name = "volume_group_named_like_a_ram_disk",
                 .mount = mounted("/home", "ext4", "/dev/ramvg/home", 253),
                 .device = {.kernel_name = "dm-4"},
                 .kind = drive_code::FIXED},
        KindCase{.name = "zram_volume_group_without_its_device",
                 .mount = mounted("/mnt/z", "ext4", "/dev/zramvg/z", 253),
                 .kind = drive_code::FIXED},
        KindCase{.name = "nfs",
                 .mount = mounted("/net/home", "nfs4", "server:/home"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "smb",
                 .mount = mounted("/net/smb", "cifs", "//server/share"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "share_by_source",
                 .mount = mounted("/net/odd", "fuse", "host:/export"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "sshfs",
                 .mount = mounted("/net/ssh", "fuse.sshfs", "user@host:"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "wsl1_drive",
                 .mount = mounted("/mnt/d", "drvfs", "D:\\"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "virtualbox",
                 .mount = mounted("/media/sf_x", "vboxsf", "x"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "vmware",
                 .mount = mounted("/mnt/hgfs", "fuse.vmhgfs-fuse", "vmhgfs-fuse"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "virtiofs",
                 .mount = mounted("/mnt/host", "virtiofs", "share"),
                 .kind = drive_code::REMOTE},
        KindCase{.name = "usb_stick",
                 .mount = mounted("/media/usb", "vfat", "/dev/sdb1", 8),
                 .device = {.kernel_name = "sdb1", .removable = true},
                 .kind = drive_code::REMOVABLE},
        KindCase{.name = "sd_card_root",
                 .mount = mounted("/", "ext4", "/dev/root", 179),
                 .device = {.kernel_name = "mmcblk0p2", .mmc_type = "SD"},
                 .kind = drive_code::REMOVABLE},
        KindCase{.name = "emmc_root",
                 .mount = mounted("/", "ext4", "/dev/mmcblk1p2", 179),
                 .device = {.kernel_name = "mmcblk1p2", .mmc_type = "MMC"},
                 .kind = drive_code::FIXED},
        KindCase{.name = "ntfs_in_user_space",
                 .mount = mounted("/media/win", "fuseblk", "/dev/sdc1", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        KindCase{.name = "vfat_disk",
                 .mount = mounted("/data", "vfat", "/dev/sdd1", 8),
                 .device = DISK,
                 .kind = drive_code::FIXED},
        KindCase{.name = "unknown_block_device",
                 .mount = mounted("/mnt/x", "weirdfs", "/dev/sdz", 8),
                 .kind = drive_code::FIXED},
        KindCase{.name = "ecryptfs",
                 .mount = mounted("/home/u/Private", "ecryptfs", "/home/u/.Private"),
                 .kind = drive_code::FIXED},
        KindCase{.name = "mergerfs",
                 .mount = mounted("/srv/pool", "fuse.mergerfs", "a:b"),
                 .kind = drive_code::FIXED},
        KindCase{.name = "gocryptfs",
                 .mount = mounted("/home/u/vault", "fuse.gocryptfs", "/home/u/.v"),
                 .kind = drive_code::FIXED},
        KindCase{
            .name = "zfs", .mount = mounted("/tank", "zfs", "tank"), .kind = drive_code::FIXED},
        KindCase{.name = "bcachefs",
                 .mount = mounted("/bulk", "bcachefs", "/dev/sda:/dev/sdb"),
                 .kind = drive_code::FIXED},
        KindCase{.name = "something_unknown",
                 .mount = mounted("/mnt/mystery", "fuse.unknown", "something"),
                 .kind = drive_code::UNKNOWN}),
    testing::RowName());

// The whole choice with no device found for any file system, and the given
// mounts' checks answering that they are single files.
// The mount each letter stands at.
using LetteredMounts = std::array<std::optional<std::size_t>, 26>;

// `assign_letters` gives each letter slot an optional index into `drives`. This turns each index
// into the mount that drive stands at, so a test can compare mount indexes directly. Slots without
// a drive stay empty.
LetteredMounts at_letters(const std::vector<MountEntry>& mounts,
                          const std::vector<ChosenDrive>& drives) {
    // The result is indexed A=0 through Z=25, with the same width as `LetteredMounts`.
    const DriveLetters letters = assign_letters(mounts, drives);
    LetteredMounts at;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            at[i] = drives[*letters[i]].mount();
        }
    }
    return at;
}

// Runs the whole choice as the test system would, except that no device is found for any file
// system. Each file system gets a default `DeviceFacts`, sized to the group count and not to the
// mount count. Every index in `single_files` must be a valid index into `mounts`.
LetteredMounts letters_of(const std::vector<MountEntry>& mounts,
                          const std::vector<std::size_t>& single_files = {}) {
    const FileSystems file_systems = group_file_systems(mounts);
    std::vector<bool> single_file(mounts.size());
    for (const std::size_t mount : single_files) {
        // Marks the mounts whose checks report a single file, for `drop_bound_files` to remove.
        single_file[mount] = true;
    }
    return at_letters(mounts,
                      drop_bound_files(choose_drives(mounts, file_systems,
                                                     std::vector<DeviceFacts>(file_systems.size())),
                                       single_file));
}

// Renders the letters as "C /" strings, in letter order, so that a whole expected layout reads as
// one vector.
std::vector<std::string> lettered(const std::vector<MountEntry>& mounts,
                                  const std::vector<std::size_t>& single_files = {}) {
    const LetteredMounts letters = letters_of(mounts, single_files);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            // Letter `'A' + i` is paired with the point of the mount that letter stands at.
            out.push_back(std::string(1, static_cast<char>('A' + i)) + " " +
                          mounts[*letters[i]].mount_point);
        }
    }
    return out;
}

// The root takes C even though it is listed second. The others follow from D in byte order of
// their mount points: "/Zeta" comes before "/home" because 'Z' is 0x5A and 'h' is 0x68. Each mount
// has its own major number, so each is its own file system.
TEST(Letters, RootIsCAndTheRestFollowInByteOrder) {
    EXPECT_EQ(lettered({
                  mounted("/var", "xfs", "/dev/sdc1", 11),
                  mounted("/", "ext4", "/dev/sda1", 8),
                  mounted("/Zeta", "ext4", "/dev/sdd1", 9),
                  mounted("/home", "ext4", "/dev/sdb1", 10),
              }),
              (std::vector<std::string>{"C /", "D /Zeta", "E /home", "F /var"}));
}

// Two mounts share "/" and two share "/mnt". At each point only the later mount in the table
// counts, so C goes to index 1 and D to index 3, not to the earlier entries 0 and 2.
TEST(Letters, ALaterMountHidesTheEarlierOnTheSamePoint) {
    std::vector<MountEntry> mounts = {
        mounted("/", "rootfs", "rootfs"),
        mounted("/", "ext4", "/dev/sda1", 8),
        mounted("/mnt", "ext4", "/dev/sdb1", 9),
        mounted("/mnt", "vfat", "/dev/sdc1", 10),
    };
    // Gives the rootfs entry device 0:1, so it is a separate file system from the ext4 root on 8:0
    // and does not merge with it.
    mounts[0].minor = 1;
    EXPECT_EQ(lettered(mounts), (std::vector<std::string>{"C /", "D /mnt"}));
    const auto letters = letters_of(mounts);
    EXPECT_EQ(*letters['C' - 'A'], 1u);
    EXPECT_EQ(*letters['D' - 'A'], 3u);
}

// There are 26 non-root candidates for the 23 letters D to Z. Fixed disks are kept first (three),
// then the CD and the share (two), leaving 18 letters for 20 RAM disks, so ram18 and ram19 are
// left out along with the unknown fuse mount. The 23 that remain are then lettered in mount-point
// order, not in priority order.
TEST(Letters, WhenTheyRunOutFixedDrivesComeFirstThenMediaSharesRamAndUnknown) {
    std::vector<MountEntry> mounts = {mounted("/", "ext4", "/dev/sda1", 8)};
    const auto add = [&mounts](const std::string& point, const std::string& type,
                               std::uint32_t major) {
        mounts.push_back(mounted(point, type, "x", major));
        // Every added mount gets a distinct minor number, so each one stays its own file system
        // and its own candidate.
        mounts.back().minor = static_cast<std::uint32_t>(mounts.size());
    };
    for (int i = 0; i < 20; ++i) {
        // Zero-padding the numbers keeps byte order equal to numeric order, so ram09 sorts before
        // ram10.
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
    // 'D' + i for i from 0 to 17 covers D through U: 18 RAM disks.
    for (int i = 0; i < 18; ++i) {
        expected.push_back(std::string(1, static_cast<char>('D' + i)) + " /a/ram" +
                           (i < 10 ? "0" : "") + std::to_string(i));
    }
    expected.insert(expected.end(),
                    {"V /c/share", "W /d/cd", "X /z/disk0", "Y /z/disk1", "Z /z/disk2"});
    EXPECT_EQ(lettered(mounts), expected);
}

// With no mount at "/", C stays empty and the first other drive starts at D.
TEST(Letters, NoRootLeavesCFree) {
    EXPECT_EQ(lettered({mounted("/data", "ext4", "/dev/sdb1", 8)}),
              (std::vector<std::string>{"D /data"}));
}

// Mounts with the same major:minor form one file system and get one letter, at a single
// representative mount. A mount of the file system's own root wins over folders of it, even over a
// shorter path, so /srv wins over /a/long/bind. When only folders are mounted, /data wins over
// /data/sub. The result is C /, D /data, E /scratch, F /srv, G /tmp, in byte order.
TEST(FileSystems, OneDriveEachAtItsRepresentativeMount) {
    std::vector<MountEntry> mounts = {
        mounted("/", "ext4", "/dev/vda", 254),
        mounted("/etc/hosts", "ext4", "/dev/vda", 254),  // a bind mount of the root
        mounted("/data/sub", "btrfs", "/dev/sdb", 0),    // a subvolume...
        mounted("/data", "btrfs", "/dev/sdb", 0),        // ...of this one
        mounted("/tmp", "tmpfs", "tmpfs"),
        mounted("/scratch", "tmpfs", "tmpfs"),          // same source text, other file system
        mounted("/a/long/bind", "xfs", "/dev/sdc", 8),  // shorter by name, but the folder of...
        mounted("/srv", "xfs", "/dev/sdc", 8),          // ...this one's own root
        mounted("/mnt/wslg", "tmpfs", "none"),          // machinery, and so is...
        mounted("/tmp/.X11-unix", "tmpfs", "none"),     // ...its bind mount elsewhere
    };
    // /etc/hosts shares 254:0 with the root and is a folder of it, so the root represents that
    // file system.
    mounts[1].own_root = false;  // /etc/hosts
    // The two btrfs mounts share 0:40, so they form one file system whose mounts are both folders
    // of it.
    mounts[2].minor = mounts[3].minor = 40;
    mounts[2].own_root = false;  // /@sub
    mounts[3].own_root = false;  // /@data
    // /tmp and /scratch both read "tmpfs" as their source. The distinct minors 41 and 42 keep them
    // apart, and each gets a letter.
    mounts[4].minor = 41;
    mounts[5].minor = 42;
    mounts[6].own_root = false;  // /long
    // /mnt/wslg and its bind mount share 0:43, so that file system, machinery at its first mount,
    // gets no letter at either place.
    mounts[8].minor = mounts[9].minor = 43;
    mounts[9].own_root = false;  // /.X11-unix
    EXPECT_EQ(lettered(mounts),
              (std::vector<std::string>{"C /", "D /data", "E /scratch", "F /srv", "G /tmp"}));
}

// A file system mounted only at folders of it may be mounted at single files, and those single
// files are dropped once their checks answer. Here there are three file systems: the overlay root,
// sda1 on major 8 and sdb1 on major 9.
TEST(FileSystems, BoundSingleFilesAreDroppedAfterTheirChecks) {
    std::vector<MountEntry> mounts = {
        mounted("/", "overlay", "overlay"),
        mounted("/etc/hosts", "ext4", "/dev/sda1", 8),        // a file...
        mounted("/etc/hostname", "ext4", "/dev/sda1", 8),     // ...and another...
        mounted("/var/www/html", "ext4", "/dev/sda1", 8),     // ...of the disk this folder is of
        mounted("/etc/resolv.conf", "ext4", "/dev/sdb1", 9),  // a disk of single files only
    };
    for (std::size_t i = 1; i < mounts.size(); ++i) {
        // Every mount but the root is a folder or file of its file system, not its own root.
        mounts[i].own_root = false;
    }
    mounts[0].minor = 1;
    const FileSystems file_systems = group_file_systems(mounts);
    std::vector<DeviceFacts> devices(file_systems.size());
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        // Devices are indexed by file system, not by mount. Major-0 file systems get no kernel
        // name and the disks get "sdx", so the disks look like block devices.
        devices[k].kernel_name = mounts[file_systems.of(k).front()].major == 0 ? "" : "sdx";
    }
    const std::vector<ChosenDrive> chosen = choose_drives(mounts, file_systems, devices);
    // One chosen drive per file system: the root, sda1 and sdb1.
    ASSERT_EQ(chosen.size(), 3u);
    // Each bind mount of a disk waits for its check, shortest first; the root
    // needs none.
    EXPECT_EQ(chosen[0].at.mounts, (std::vector<std::size_t>{0}));
    // "/etc/hosts" (10 characters) comes before the two 13-character points. Between those,
    // "/etc/hostname" precedes "/var/www/html" in byte order.
    EXPECT_EQ(chosen[1].at.mounts, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(chosen[2].at.mounts, (std::vector<std::size_t>{4}));
    std::vector<bool> single_file(mounts.size());
    single_file[1] = single_file[2] = single_file[4] = true;
    // With mounts 1, 2 and 4 reported as single files, sda1 falls back to /var/www/html at index
    // 3, and sdb1, left with nothing, loses its letter.
    const LetteredMounts letters = at_letters(mounts, drop_bound_files(chosen, single_file));
    EXPECT_EQ(*letters['C' - 'A'], 0u);
    EXPECT_EQ(*letters['D' - 'A'], 3u);
    EXPECT_FALSE(letters['E' - 'A']);
    // A check that never answered leaves the mount standing.
    EXPECT_EQ(at_letters(mounts, drop_bound_files(chosen, {}))['D' - 'A'], 1u);
}

// What the source and type alone may say of a mount: whether the source may
// name its device, and whether asking the volume may hang.
struct TrustCase {
    // Label for the test output and for `RowName`.
    const char* name;
    // Input mount; only its type, source and major number vary between rows.
    MountEntry mount;
    // Whether the source text may be taken as naming a device node: expected true only for disk
    // file systems, even when the major is 0, as for the btrfs subvolume.
    bool names_device_by_source;
    // Whether asking the volume may block: expected true for network, fuse, overlay and
    // unrecognized types, and false for disks and in-memory types.
    bool may_hang;
};

class SourceAndHanging : public ::testing::TestWithParam<TrustCase> {};

TEST_P(SourceAndHanging, FollowTheKernelsWordNotTheSourceText) {
    const TrustCase& row = GetParam();
    // Both checks run on the same mount, so one row pins both answers together.
    EXPECT_EQ(names_device_by_source(row.mount), row.names_device_by_source);
    EXPECT_EQ(may_hang(row.mount), row.may_hang);
}

// The rows are aggregate-initialized by position, in the order name, mount,
// `names_device_by_source`, `may_hang`. A tmpfs or fuse mount whose source reads "/dev/..." still
// names no device, so a source that looks like a device path changes neither answer.
INSTANTIATE_TEST_SUITE_P(
    Rows, SourceAndHanging,
    ::testing::Values(
        TrustCase{"disk", mounted("/", "ext4", "/dev/sda1", 8), true, false},
        TrustCase{"btrfs_subvolume", mounted("/home", "btrfs", "/dev/sda2"), true, false},
        TrustCase{"tmpfs_named_like_a_disk", mounted("/tmp", "tmpfs", "/dev/sda4"), false, false},
        TrustCase{"ramfs", mounted("/mnt/ram", "ramfs", "ramfs"), false, false},
        TrustCase{"nfs", mounted("/net", "nfs4", "server:/export"), false, true},
        TrustCase{"fuse_named_like_a_disk", mounted("/mnt/x", "fuse.x", "/dev/vda"), false, true},
        TrustCase{"fuse_on_a_loop_device", mounted("/mnt/win", "fuseblk", "/dev/loop0", 7), false,
                  true},
        TrustCase{"plain_fuse", mounted("/mnt/f", "fuse", "/dev/sda1", 8), false, true},
        TrustCase{"overlay", mounted("/", "overlay", "overlay"), false, true},
        TrustCase{"unknown", mounted("/mnt/u", "weirdfs", "none"), false, true}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
