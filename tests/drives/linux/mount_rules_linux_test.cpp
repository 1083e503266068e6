// The mount rules: which mount is a drive and of which kind, and what its source and type may say.
#include <gtest/gtest.h>

#include "drives/drive_type.hpp"
#include "drives/linux/drive_plan_linux.hpp"
#include "drives/linux/mount_rules_linux.hpp"
#include "support/mount_rows.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::ANDROID;
using testing::mounted;

// A mount, what its device says, the layout of the system it is on, and
// whether it is a drive and of which kind.
struct KindCase {
    // Label for the row. Rows fill fields with designated initializers, which C++ requires in
    // declaration order, so moving a field means reordering every row that names it; a field a row
    // omits is value-initialized. Each label differs from the others and uses only letters, digits
    // and underscores, as GoogleTest requires of parameter names.
    const char* name;
    // The mount under judgement, built by mounted from a path, a file-system type, a source and
    // sometimes a trailing number. Places are judged by path component rather than by text prefix:
    // /running is a RamDisk though /run/user/1000 is no drive, and /procedures and /etcetera stay
    // Fixed. A dot-led last component hides /mnt/.psplash, yet /srv/.data/disk, with the dot in
    // the middle, stays Fixed.
    MountEntry mount;
    // What the device reports. A row that leaves it out passes an empty DeviceFacts, so only the
    // mount can decide: udf is a CdRom with no device at all. removable makes /media/usb
    // Removable. An SD mmc_type makes /media/card Removable but leaves the root Fixed. The zram0
    // kernel name makes an ext4 mount a RamDisk, while the similar /dev/zramvg/z source without
    // that device stays Fixed.
    DeviceFacts device;
    // The system the mount sits on. Left out, it has no chroot roots, no holders and no Android
    // rules, which is why /data and /storage/emulated differ between the Android rows and
    // data_elsewhere or storage_view_elsewhere. A chroot root hides the chroot's own dev and run
    // folders, but not /mnt/gentoo/var/tmp, nor a /home/me/dev outside it. A holder listed at
    // /media hides a tmpfs there, yet an ext4 disk at a held /mnt still counts.
    SystemLayout layout;
    // Left out, the plan must list no drive at all. In every root row here the root is a drive. It
    // is Fixed unless its type says otherwise: tmpfs gives RamDisk, iso9660 gives CdRom and nfs4
    // gives Network. A removable device at the root still gives Fixed.
    std::optional<DriveType> kind;  // nothing: never a drive
};

// A plain, non-removable device with only a kernel name, shared by many rows. Its name need not
// match the mount's source: the procedures row mounts /dev/sdc1 with it and still expects Fixed.
const DeviceFacts DISK{.kernel_name = "sda1"};

// Parameterized fixture with no state of its own; each test reads its KindCase through GetParam.
class DriveKind : public ::testing::TestWithParam<KindCase> {};

// The mount alone in its table, judged as the program judges it: its file
// system, its place, then its kind at the mount it stands at.
std::optional<DriveType> planned_kind(const MountEntry& mount, const DeviceFacts& device,
                                      const SystemLayout& layout) {
    // A one-entry table, so the outcome rests on this mount, its device and the layout alone.
    const std::vector<MountEntry> mounts = {mount};
    // File systems are grouped first because their count sets how many device facts plan_drives is
    // handed.
    const FileSystems file_systems = group_file_systems(mounts, layout);
    // One copy of the row's device per file system, so whichever entry plan_drives consults sees
    // the same facts; if grouping yields no file systems, the vector is empty too.
    const DrivePlan plan = plan_drives(mounts, layout, file_systems,
                                       std::vector<DeviceFacts>(file_systems.size(), device));
    // Rows whose kind is left out must come through here. One example is the ChromeOS vault at
    // /home/.shadow/0a1b/mount, while the same /dev/dm-1 at /home/chronos/user is Fixed.
    if (plan.drives.empty()) {
        // The empty optional is what a row without kind compares equal to.
        return std::nullopt;
    }
    // Only the first drive's kind is returned and compared.
    return plan.drives.front().kind;
}

// One test per KindCase row, named by RowName from the row.
TEST_P(DriveKind, DecidesDriveOrNotAndWhichKind) {
    const KindCase& row = GetParam();
    // Comparing std::optional values makes a missing drive, an unexpected drive and a wrong kind
    // all fail. holder_holding and holder_holding_nothing share one mount and differ only in
    // layout: one expects no drive, the other RamDisk.
    EXPECT_EQ(planned_kind(row.mount, row.device, row.layout), row.kind);
}

// Rows are grouped by the comments inside. optical_by_device has type auto yet is a CdRom from its
// sr1 device, and vfat on a plain disk is Fixed. Network covers remote and host-shared types, 9p
// and drvfs Windows drives, and a host:/export source on plain fuse. An unnamed fuse type like
// fuse.unknown gives Unknown, while ecryptfs, mergerfs, gocryptfs, zfs and bcachefs are Fixed.
INSTANTIATE_TEST_SUITE_P(
    Rows, DriveKind,
    ::testing::Values(
        // The root is C:, whatever it is.
        KindCase{.name = "root_on_disk",
                 .mount = mounted("/", "ext4", "/dev/sda1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "container_root",
                 .mount = mounted("/", "overlay", "overlay"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "snap_root",
                 .mount = mounted("/", "squashfs", "/dev/loop0", 7),
                 .kind = DriveType::Fixed},
        KindCase{.name = "initial_root",
                 .mount = mounted("/", "rootfs", "rootfs"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "root_in_memory",
                 .mount = mounted("/", "tmpfs", "tmpfs"),
                 .kind = DriveType::RamDisk},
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
                 .kind = DriveType::Removable},
        KindCase{.name = "a_name_that_only_starts_alike",
                 .mount = mounted("/running", "tmpfs"),
                 .kind = DriveType::RamDisk},
        KindCase{.name = "procedures",
                 .mount = mounted("/procedures", "ext4", "/dev/sdc1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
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
                 .kind = DriveType::Fixed},
        KindCase{.name = "bootcamp",
                 .mount = mounted("/bootcamp", "ntfs3", "/dev/sda3", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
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
                 .kind = DriveType::Fixed},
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
                 .kind = DriveType::Network},
        // Types, the first that fits.
        KindCase{.name = "optical_by_type",
                 .mount = mounted("/media/cd", "iso9660", "/dev/sr0", 11),
                 .device = {.kernel_name = "sr0", .removable = true},
                 .kind = DriveType::CdRom},
        KindCase{.name = "optical_by_device",
                 .mount = mounted("/media/dvd", "auto", "/dev/sr1", 11),
                 .device = {.kernel_name = "sr1"},
                 .kind = DriveType::CdRom},
        KindCase{.name = "udf",
                 .mount = mounted("/media/bd", "udf", "/dev/sr2", 11),
                 .kind = DriveType::CdRom},
        KindCase{.name = "tmpfs", .mount = mounted("/tmp", "tmpfs"), .kind = DriveType::RamDisk},
        KindCase{
            .name = "ramfs", .mount = mounted("/mnt/ram", "ramfs"), .kind = DriveType::RamDisk},
        KindCase{.name = "zram",
                 .mount = mounted("/mnt/zram", "ext4", "/dev/zram0", 252),
                 .device = {.kernel_name = "zram0"},
                 .kind = DriveType::RamDisk},
        KindCase{.name = "ram_device",
                 .mount = mounted("/mnt/rd", "ext2", "/dev/ram0", 1),
                 .device = {.kernel_name = "ram0"},
                 .kind = DriveType::RamDisk},
        // The source text names no type: volume groups named like devices.
        KindCase{.name = "volume_group_named_like_an_optical_drive",
                 .mount = mounted("/srv/data", "xfs", "/dev/srvvg/data", 253),
                 .device = {.kernel_name = "dm-3"},
                 .kind = DriveType::Fixed},
        KindCase{.name = "volume_group_named_like_a_ram_disk",
                 .mount = mounted("/home", "ext4", "/dev/ramvg/home", 253),
                 .device = {.kernel_name = "dm-4"},
                 .kind = DriveType::Fixed},
        KindCase{.name = "zram_volume_group_without_its_device",
                 .mount = mounted("/mnt/z", "ext4", "/dev/zramvg/z", 253),
                 .kind = DriveType::Fixed},
        KindCase{.name = "nfs",
                 .mount = mounted("/net/home", "nfs4", "server:/home"),
                 .kind = DriveType::Network},
        KindCase{.name = "smb",
                 .mount = mounted("/net/smb", "cifs", "//server/share"),
                 .kind = DriveType::Network},
        KindCase{.name = "share_by_source",
                 .mount = mounted("/net/odd", "fuse", "host:/export"),
                 .kind = DriveType::Network},
        KindCase{.name = "sshfs",
                 .mount = mounted("/net/ssh", "fuse.sshfs", "user@host:"),
                 .kind = DriveType::Network},
        KindCase{.name = "wsl1_drive",
                 .mount = mounted("/mnt/d", "drvfs", "D:\\"),
                 .kind = DriveType::Network},
        KindCase{.name = "virtualbox",
                 .mount = mounted("/media/sf_x", "vboxsf", "x"),
                 .kind = DriveType::Network},
        KindCase{.name = "vmware",
                 .mount = mounted("/mnt/hgfs", "fuse.vmhgfs-fuse", "vmhgfs-fuse"),
                 .kind = DriveType::Network},
        KindCase{.name = "virtiofs",
                 .mount = mounted("/mnt/host", "virtiofs", "share"),
                 .kind = DriveType::Network},
        KindCase{.name = "usb_stick",
                 .mount = mounted("/media/usb", "vfat", "/dev/sdb1", 8),
                 .device = {.kernel_name = "sdb1", .removable = true},
                 .kind = DriveType::Removable},
        KindCase{.name = "sd_card_root",
                 .mount = mounted("/", "ext4", "/dev/root", 179),
                 .device = {.kernel_name = "mmcblk0p2", .mmc_type = "SD"},
                 .kind = DriveType::Fixed},
        KindCase{.name = "sd_card_away_from_root",
                 .mount = mounted("/media/card", "ext4", "/dev/mmcblk0p3", 179),
                 .device = {.kernel_name = "mmcblk0p3", .mmc_type = "SD"},
                 .kind = DriveType::Removable},
        KindCase{.name = "emmc_root",
                 .mount = mounted("/", "ext4", "/dev/mmcblk1p2", 179),
                 .device = {.kernel_name = "mmcblk1p2", .mmc_type = "MMC"},
                 .kind = DriveType::Fixed},
        KindCase{.name = "ntfs_in_user_space",
                 .mount = mounted("/media/win", "fuseblk", "/dev/sdc1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "vfat_disk",
                 .mount = mounted("/data", "vfat", "/dev/sdd1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "unknown_block_device",
                 .mount = mounted("/mnt/x", "weirdfs", "/dev/sdz", 8),
                 .kind = DriveType::Fixed},
        KindCase{.name = "ecryptfs",
                 .mount = mounted("/home/u/Private", "ecryptfs", "/home/u/.Private"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "mergerfs",
                 .mount = mounted("/srv/pool", "fuse.mergerfs", "a:b"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "gocryptfs",
                 .mount = mounted("/home/u/vault", "fuse.gocryptfs", "/home/u/.v"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "zfs", .mount = mounted("/tank", "zfs", "tank"), .kind = DriveType::Fixed},
        KindCase{.name = "bcachefs",
                 .mount = mounted("/bulk", "bcachefs", "/dev/sda:/dev/sdb"),
                 .kind = DriveType::Fixed},
        KindCase{.name = "something_unknown",
                 .mount = mounted("/mnt/mystery", "fuse.unknown", "something"),
                 .kind = DriveType::Unknown},
        // Systems built from mounts: a chroot's own system folders, hidden
        // mount points, configuration and image roots.
        KindCase{.name = "chroot_shm",
                 .mount = mounted("/var/lib/mock/f40/root/dev/shm", "tmpfs"),
                 .layout = {.chroot_roots = {"/var/lib/mock/f40/root"}}},
        KindCase{.name = "chroot_run",
                 .mount = mounted("/mnt/gentoo/run/lock", "tmpfs"),
                 .layout = {.chroot_roots = {"/mnt/gentoo"}}},
        KindCase{.name = "a_users_dev_folder",
                 .mount = mounted("/home/me/dev", "fuse.sshfs", "me@host:"),
                 .layout = {.chroot_roots = {"/mnt/gentoo"}},
                 .kind = DriveType::Network},
        KindCase{.name = "beside_a_chroot",
                 .mount = mounted("/mnt/gentoo/var/tmp", "tmpfs"),
                 .layout = {.chroot_roots = {"/mnt/gentoo"}},
                 .kind = DriveType::RamDisk},
        KindCase{.name = "hidden_mount_point", .mount = mounted("/mnt/.psplash", "tmpfs")},
        KindCase{.name = "a_dot_inside_the_path",
                 .mount = mounted("/srv/.data/disk", "ext4", "/dev/sdb1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "configuration_store", .mount = mounted("/etc/pve", "fuse", "/dev/fuse")},
        KindCase{.name = "physical_root",
                 .mount = mounted("/sysroot", "xfs", "/dev/vda4", 252),
                 .device = DISK},
        KindCase{.name = "etcetera_is_no_etc",
                 .mount = mounted("/etcetera", "ext4", "/dev/sdb1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        // ChromeOS.
        KindCase{.name = "stateful_partition",
                 .mount = mounted("/mnt/stateful_partition/encrypted", "ext4", "/dev/dm-0", 254),
                 .device = DISK},
        KindCase{.name = "oem_partition",
                 .mount = mounted("/usr/share/oem", "ext4", "/dev/mmcblk0p8", 179),
                 .device = DISK},
        KindCase{.name = "vault_cache",
                 .mount = mounted("/home/.shadow/0a1b/cache", "ext4", "/dev/dm-2", 254),
                 .device = DISK},
        KindCase{.name = "vault_seen_privately",
                 .mount = mounted("/home/.shadow/0a1b/mount", "ext4", "/dev/dm-1", 254),
                 .device = DISK},
        KindCase{.name = "vault_where_the_user_sees_it",
                 .mount = mounted("/home/chronos/user", "ext4", "/dev/dm-1", 254),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "fusebox",
                 .mount = mounted("/media/fuse/fusebox", "fuse.fusebox", "fusebox://fusebox")},
        KindCase{.name = "google_drive",
                 .mount = mounted("/media/fuse/drivefs-1", "fuse.drivefs", "drivefs"),
                 .kind = DriveType::Network},
        // Mount holders: no drive while they hold one.
        KindCase{.name = "holder_holding",
                 .mount = mounted("/media", "tmpfs"),
                 .layout = {.holders = {"/media"}}},
        KindCase{.name = "holder_holding_nothing",
                 .mount = mounted("/media", "tmpfs"),
                 .kind = DriveType::RamDisk},
        KindCase{.name = "disk_at_a_holders_place",
                 .mount = mounted("/mnt", "ext4", "/dev/sdb1", 8),
                 .device = DISK,
                 .layout = {.holders = {"/mnt"}},
                 .kind = DriveType::Fixed},
        // Android's partitions and views, only on Android.
        KindCase{.name = "android_vendor_firmware",
                 .mount = mounted("/vendor/firmware_mnt", "vfat", "/dev/block/sde4", 8),
                 .device = DISK,
                 .layout = ANDROID},
        KindCase{.name = "android_data",
                 .mount = mounted("/data", "f2fs", "/dev/block/dm-40", 253),
                 .device = DISK,
                 .layout = ANDROID},
        KindCase{.name = "android_partition_of_a_vendor",
                 .mount = mounted("/mnt/elabel", "ext4", "/dev/block/by-name/elabel", 259),
                 .device = DISK,
                 .layout = ANDROID},
        KindCase{.name = "android_card_own_mount",
                 .mount = mounted("/mnt/media_rw/1234-ABCD", "vfat",
                                  "/dev/block/vold/public:179,65", 179),
                 .device = {.kernel_name = "mmcblk1p1", .mmc_type = "SD"},
                 .layout = ANDROID},
        KindCase{.name = "android_runtime_view",
                 .mount = mounted("/mnt/runtime/write/emulated", "sdcardfs", "/data/media"),
                 .layout = ANDROID},
        KindCase{.name = "android_internal_storage",
                 .mount = mounted("/storage/emulated", "fuse", "/dev/fuse"),
                 .layout = ANDROID,
                 .kind = DriveType::Fixed},
        KindCase{.name = "android_own_storage_link",
                 .mount = mounted("/storage/self", "tmpfs"),
                 .layout = ANDROID},
        KindCase{.name = "android_card_view",
                 .mount = mounted("/storage/1234-ABCD", "sdcardfs", "/mnt/media_rw/1234-ABCD"),
                 .layout = ANDROID,
                 .kind = DriveType::Removable},
        KindCase{.name = "android_usb_drive_mounted_by_hand",
                 .mount = mounted("/mnt/usb", "vfat", "/dev/block/vold/public:8,1", 8),
                 .device = {.kernel_name = "sda1", .removable = true},
                 .layout = ANDROID,
                 .kind = DriveType::Removable},
        KindCase{.name = "data_elsewhere",
                 .mount = mounted("/data", "xfs", "/dev/sdb1", 8),
                 .device = DISK,
                 .kind = DriveType::Fixed},
        KindCase{.name = "storage_view_elsewhere",
                 .mount = mounted("/storage/emulated", "fuse", "/dev/fuse"),
                 .kind = DriveType::Unknown},
        // The root is never removable; what it is otherwise stays.
        KindCase{.name = "root_on_usb_stick",
                 .mount = mounted("/", "ext4", "/dev/sdb2", 8),
                 .device = {.kernel_name = "sdb2", .removable = true},
                 .kind = DriveType::Fixed},
        KindCase{.name = "root_live_medium",
                 .mount = mounted("/", "iso9660", "/dev/sr0", 11),
                 .device = {.kernel_name = "sr0", .removable = true},
                 .kind = DriveType::CdRom},
        KindCase{.name = "root_diskless",
                 .mount = mounted("/", "nfs4", "server:/roots/node7"),
                 .kind = DriveType::Network},
        // Cluster and cloud file systems, and Docker Desktop's host folders.
        KindCase{.name = "beegfs",
                 .mount = mounted("/scratch", "beegfs", "beegfs_nodev"),
                 .kind = DriveType::Network},
        KindCase{.name = "gpfs",
                 .mount = mounted("/gpfs/fs1", "gpfs", "fs1"),
                 .kind = DriveType::Network},
        KindCase{.name = "pvfs2",
                 .mount = mounted("/pvfs", "pvfs2", "tcp://io1:3334/pvfs2-fs"),
                 .kind = DriveType::Network},
        KindCase{.name = "orangefs",
                 .mount = mounted("/orangefs", "orangefs", "tcp://io1:3334/orangefs"),
                 .kind = DriveType::Network},
        KindCase{.name = "panfs",
                 .mount = mounted("/panfs", "panfs", "panfs://10.0.0.9"),
                 .kind = DriveType::Network},
        KindCase{.name = "juicefs",
                 .mount = mounted("/jfs", "juicefs", "redis"),
                 .kind = DriveType::Network},
        KindCase{.name = "juicefs_fuse",
                 .mount = mounted("/jfs2", "fuse.juicefs", "JuiceFS:vol"),
                 .kind = DriveType::Network},
        KindCase{.name = "gcsfuse",
                 .mount = mounted("/gcs", "fuse.gcsfuse", "bucket"),
                 .kind = DriveType::Network},
        KindCase{.name = "goofys",
                 .mount = mounted("/s3", "fuse.goofys", "bucket"),
                 .kind = DriveType::Network},
        KindCase{.name = "blobfuse",
                 .mount = mounted("/blob", "fuse.blobfuse", "blobfuse"),
                 .kind = DriveType::Network},
        KindCase{.name = "blobfuse2",
                 .mount = mounted("/blob2", "fuse.blobfuse2", "blobfuse2"),
                 .kind = DriveType::Network},
        KindCase{.name = "docker_desktop_host_folder",
                 .mount = mounted("/host_mnt/Users", "fakeowner", "/run/host_virtiofs/Users"),
                 .kind = DriveType::Network}),
    testing::RowName());

// What the source and type alone may say of a mount: whether the source may
// name its device, and whether asking the volume may hang.
struct TrustCase {
    // Label for the row. These rows use positional braces, filled in declaration order. Swapping
    // the two bool fields would still compile and silently swap every expectation.
    const char* name;
    // Handed straight to the two rule functions with no device facts or layout, so only its source
    // and type can count.
    MountEntry mount;
    // True only in the ext4 and btrfs rows. A source that looks like a device is not enough: tmpfs
    // on /dev/sda4, fuse.x on /dev/vda and plain fuse on /dev/sda1 all expect false, so the type
    // decides.
    bool names_device_by_source;
    // True for nfs4, each fuse-family row, overlay and the unrecognized weirdfs; false for ext4,
    // btrfs, tmpfs and ramfs. An unknown type therefore counts as one that may hang, and fuseblk
    // expects true even on a loop device.
    bool may_hang;
};

// Parameterized fixture with no state; each test reads its TrustCase through GetParam.
class SourceAndHanging : public ::testing::TestWithParam<TrustCase> {};

// Both rules are checked on the same row; EXPECT_EQ carries on after a mismatch, so one row can
// report both wrong answers.
TEST_P(SourceAndHanging, FollowTheKernelsWordNotTheSourceText) {
    const TrustCase& row = GetParam();
    // A source counts as naming its device only when the row says so, whatever /dev text it
    // carries.
    EXPECT_EQ(names_device_by_source(row.mount), row.names_device_by_source);
    // Judged from the same mount alone, independently of the check above.
    EXPECT_EQ(may_hang(row.mount), row.may_hang);
}

// Rows that give mounted three arguments, like btrfs_subvolume and nfs, leave out its trailing
// number.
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
