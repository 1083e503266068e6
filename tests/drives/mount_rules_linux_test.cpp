#include <gtest/gtest.h>

#include "drives/drive_type.hpp"
#include "drives/mount_rules_linux.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

// A mount, what its device says, and whether it is a drive and of which kind.
struct KindCase {
    const char* name;
    MountEntry mount;
    DeviceFacts device;
    std::optional<std::uint32_t> kind;
};

MountEntry mounted(std::string point, std::string type, std::string source = "none",
                   std::uint32_t major = 0) {
    return {.mount_point = std::move(point),
            .file_system = std::move(type),
            .source = std::move(source),
            .major = major};
}

const DeviceFacts DISK{.kernel_name = "sda1"};

class DriveKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(DriveKind, DecidesDriveOrNotAndWhichKind) {
    const KindCase& row = GetParam();
    EXPECT_EQ(drive_kind(row.mount, row.device), row.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DriveKind,
    ::testing::Values(
        // The root is C:, whatever it is.
        KindCase{"root_on_disk", mounted("/", "ext4", "/dev/sda1", 8), DISK, drive_code::FIXED},
        KindCase{"container_root", mounted("/", "overlay", "overlay"), {}, drive_code::FIXED},
        KindCase{"snap_root", mounted("/", "squashfs", "/dev/loop0", 7), {}, drive_code::FIXED},
        KindCase{"initial_root", mounted("/", "rootfs", "rootfs"), {}, drive_code::FIXED},
        KindCase{"root_in_memory", mounted("/", "tmpfs", "tmpfs"), {}, drive_code::RAMDISK},
        // The system's places.
        KindCase{"proc", mounted("/proc", "proc"), {}, std::nullopt},
        KindCase{"under_sys", mounted("/sys/fs/cgroup", "tmpfs"), {}, std::nullopt},
        KindCase{"dev_shm", mounted("/dev/shm", "tmpfs"), {}, std::nullopt},
        KindCase{"run_user", mounted("/run/user/1000", "tmpfs"), {}, std::nullopt},
        KindCase{"var_run_secrets", mounted("/var/run/secrets/x", "tmpfs"), {}, std::nullopt},
        KindCase{"run_media_itself", mounted("/run/media", "tmpfs"), {}, std::nullopt},
        KindCase{"removable_media_under_run",
                 mounted("/run/media/al/USB", "vfat", "/dev/sdb1", 8),
                 {.kernel_name = "sdb1", .removable = true},
                 drive_code::REMOVABLE},
        KindCase{
            "a_name_that_only_starts_alike", mounted("/running", "tmpfs"), {}, drive_code::RAMDISK},
        KindCase{"procedures", mounted("/procedures", "ext4", "/dev/sdc1", 8), DISK,
                 drive_code::FIXED},
        // Boot partitions.
        KindCase{"boot", mounted("/boot", "ext4", "/dev/sda2", 8), DISK, std::nullopt},
        KindCase{"boot_efi", mounted("/boot/efi", "vfat", "/dev/sda1", 8), DISK, std::nullopt},
        KindCase{"efi", mounted("/efi", "vfat", "/dev/sda1", 8), DISK, std::nullopt},
        KindCase{"esp_elsewhere",
                 mounted("/mnt/esp", "vfat", "/dev/sda1", 8),
                 {.kernel_name = "sda1", .efi_system_partition = true},
                 std::nullopt},
        KindCase{"bootcamp", mounted("/bootcamp", "ntfs3", "/dev/sda3", 8), DISK,
                 drive_code::FIXED},
        // Container and cluster machinery.
        KindCase{"overlay_layer", mounted("/mnt/merged", "overlay", "overlay"), {}, std::nullopt},
        KindCase{"aufs_layer", mounted("/mnt/aufs", "aufs", "none"), {}, std::nullopt},
        KindCase{"docker_thin_volume",
                 mounted("/mnt/thin", "xfs", "/dev/mapper/docker-8:1-1-abc", 253), DISK,
                 std::nullopt},
        KindCase{"docker_data", mounted("/var/lib/docker/volumes/v", "ext4", "/dev/sda1", 8), DISK,
                 std::nullopt},
        KindCase{"podman", mounted("/var/lib/containers/storage", "xfs", "/dev/sda1", 8), DISK,
                 std::nullopt},
        KindCase{"lxd", mounted("/var/lib/lxd/storage-pools/p", "btrfs", "/dev/sdb", 8), DISK,
                 std::nullopt},
        KindCase{"snap_data", mounted("/var/snap/lxd/common/ns", "tmpfs"), {}, std::nullopt},
        KindCase{"kubelet_elsewhere",
                 mounted("/data/kubelet/pods/p/volumes/x", "tmpfs"),
                 {},
                 std::nullopt},
        KindCase{"kubelet_plugins_elsewhere",
                 mounted("/data/kubelet/plugins/csi/globalmount", "ext4", "/dev/sdd", 8), DISK,
                 std::nullopt},
        KindCase{"containerd_state_in_a_pod",
                 mounted("/host/var/run/containerd/x/rootfs", "overlay"),
                 {},
                 std::nullopt},
        KindCase{"a_folder_named_kubelet", mounted("/srv/kubelet", "ext4", "/dev/sde1", 8), DISK,
                 drive_code::FIXED},
        // Package images and helper file systems.
        KindCase{"snap", mounted("/snap/core/1", "squashfs", "/dev/loop0", 7), {}, std::nullopt},
        KindCase{"erofs_image", mounted("/opt/image", "erofs", "/dev/loop1", 7), {}, std::nullopt},
        KindCase{"snapfuse", mounted("/snap/x/1", "fuse.snapfuse", "snapfuse"), {}, std::nullopt},
        KindCase{
            "appimage_type", mounted("/opt/app", "fuse.Krita.AppImage", "Krita"), {}, std::nullopt},
        KindCase{"appimage_place", mounted("/tmp/.mount_Abc", "fuse.other", "x"), {}, std::nullopt},
        KindCase{
            "gvfs", mounted("/home/u/.gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse"), {}, std::nullopt},
        KindCase{"portal", mounted("/home/u/doc", "fuse.portal", "portal"), {}, std::nullopt},
        KindCase{"binfmt", mounted("/mnt/binfmt", "binfmt_misc", "binfmt_misc"), {}, std::nullopt},
        KindCase{"rootfs_away", mounted("/mnt/initial", "rootfs", "rootfs"), {}, std::nullopt},
        // WSL's own mounts.
        KindCase{"wsl", mounted("/mnt/wsl", "tmpfs"), {}, std::nullopt},
        KindCase{"wslg_doc", mounted("/mnt/wslg/doc", "overlay"), {}, std::nullopt},
        KindCase{"wsl_lib", mounted("/usr/lib/wsl/lib", "overlay"), {}, std::nullopt},
        KindCase{"windows_drive", mounted("/mnt/c", "9p", "C:\\"), {}, drive_code::REMOTE},
        // Types, the first that fits.
        KindCase{"optical_by_type",
                 mounted("/media/cd", "iso9660", "/dev/sr0", 11),
                 {.kernel_name = "sr0", .removable = true},
                 drive_code::CDROM},
        KindCase{"optical_by_device",
                 mounted("/media/dvd", "auto", "/dev/sr1", 11),
                 {.kernel_name = "sr1"},
                 drive_code::CDROM},
        KindCase{"udf", mounted("/media/bd", "udf", "/dev/sr2", 11), {}, drive_code::CDROM},
        KindCase{"tmpfs", mounted("/tmp", "tmpfs"), {}, drive_code::RAMDISK},
        KindCase{"ramfs", mounted("/mnt/ram", "ramfs"), {}, drive_code::RAMDISK},
        KindCase{"zram",
                 mounted("/mnt/zram", "ext4", "/dev/zram0", 252),
                 {.kernel_name = "zram0"},
                 drive_code::RAMDISK},
        KindCase{"ram_device", mounted("/mnt/rd", "ext2", "/dev/ram0", 1), {}, drive_code::RAMDISK},
        KindCase{"nfs", mounted("/net/home", "nfs4", "server:/home"), {}, drive_code::REMOTE},
        KindCase{"smb", mounted("/net/smb", "cifs", "//server/share"), {}, drive_code::REMOTE},
        KindCase{
            "share_by_source", mounted("/net/odd", "fuse", "host:/export"), {}, drive_code::REMOTE},
        KindCase{"sshfs", mounted("/net/ssh", "fuse.sshfs", "user@host:"), {}, drive_code::REMOTE},
        KindCase{"wsl1_drive", mounted("/mnt/d", "drvfs", "D:\\"), {}, drive_code::REMOTE},
        KindCase{"virtualbox", mounted("/media/sf_x", "vboxsf", "x"), {}, drive_code::REMOTE},
        KindCase{"vmware",
                 mounted("/mnt/hgfs", "fuse.vmhgfs-fuse", "vmhgfs-fuse"),
                 {},
                 drive_code::REMOTE},
        KindCase{"virtiofs", mounted("/mnt/host", "virtiofs", "share"), {}, drive_code::REMOTE},
        KindCase{"usb_stick",
                 mounted("/media/usb", "vfat", "/dev/sdb1", 8),
                 {.kernel_name = "sdb1", .removable = true},
                 drive_code::REMOVABLE},
        KindCase{"sd_card_root",
                 mounted("/", "ext4", "/dev/root", 179),
                 {.kernel_name = "mmcblk0p2", .removable = true},
                 drive_code::REMOVABLE},
        KindCase{"ntfs_in_user_space", mounted("/media/win", "fuseblk", "/dev/sdc1", 8), DISK,
                 drive_code::FIXED},
        KindCase{"vfat_disk", mounted("/data", "vfat", "/dev/sdd1", 8), DISK, drive_code::FIXED},
        KindCase{"unknown_block_device",
                 mounted("/mnt/x", "weirdfs", "/dev/sdz", 8),
                 {},
                 drive_code::FIXED},
        KindCase{"ecryptfs",
                 mounted("/home/u/Private", "ecryptfs", "/home/u/.Private"),
                 {},
                 drive_code::FIXED},
        KindCase{"mergerfs", mounted("/srv/pool", "fuse.mergerfs", "a:b"), {}, drive_code::FIXED},
        KindCase{"gocryptfs",
                 mounted("/home/u/vault", "fuse.gocryptfs", "/home/u/.v"),
                 {},
                 drive_code::FIXED},
        KindCase{"zfs", mounted("/tank", "zfs", "tank"), {}, drive_code::FIXED},
        KindCase{
            "bcachefs", mounted("/bulk", "bcachefs", "/dev/sda:/dev/sdb"), {}, drive_code::FIXED},
        KindCase{"something_unknown",
                 mounted("/mnt/mystery", "fuse.unknown", "something"),
                 {},
                 drive_code::UNKNOWN}),
    testing::RowName());

const DeviceFacts NO_DEVICE;

std::vector<std::string> lettered(const std::vector<MountEntry>& mounts) {
    const DriveLetters letters = assign_letters(
        mounts, choose_drives(
                    mounts, {.device = [](std::size_t) -> const DeviceFacts& { return NO_DEVICE; },
                             .is_folder = [](const MountEntry&) { return true; }}));
    std::vector<std::string> out;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (letters[i]) {
            out.push_back(std::string(1, static_cast<char>('A' + i)) + " " +
                          mounts[letters[i]->mount].mount_point);
        }
    }
    return out;
}

TEST(Letters, RootIsCAndTheRestFollowInByteOrder) {
    EXPECT_EQ(lettered({
                  mounted("/var", "xfs", "/dev/sdc1", 11),
                  mounted("/", "ext4", "/dev/sda1", 8),
                  mounted("/Zeta", "ext4", "/dev/sdd1", 9),
                  mounted("/home", "ext4", "/dev/sdb1", 10),
              }),
              (std::vector<std::string>{"C /", "D /Zeta", "E /home", "F /var"}));
}

TEST(Letters, ALaterMountHidesTheEarlierOnTheSamePoint) {
    std::vector<MountEntry> mounts = {
        mounted("/", "rootfs", "rootfs"),
        mounted("/", "ext4", "/dev/sda1", 8),
        mounted("/mnt", "ext4", "/dev/sdb1", 9),
        mounted("/mnt", "vfat", "/dev/sdc1", 10),
    };
    mounts[0].minor = 1;
    EXPECT_EQ(lettered(mounts), (std::vector<std::string>{"C /", "D /mnt"}));
    const auto letters = assign_letters(
        mounts, choose_drives(
                    mounts, {.device = [](std::size_t) -> const DeviceFacts& { return NO_DEVICE; },
                             .is_folder = [](const MountEntry&) { return true; }}));
    EXPECT_EQ(letters['C' - 'A']->mount, 1u);
    EXPECT_EQ(letters['D' - 'A']->mount, 3u);
}

TEST(Letters, WhenTheyRunOutFixedDrivesComeFirstThenMediaSharesRamAndUnknown) {
    std::vector<MountEntry> mounts = {mounted("/", "ext4", "/dev/sda1", 8)};
    const auto add = [&mounts](const std::string& point, const std::string& type,
                               std::uint32_t major) {
        mounts.push_back(mounted(point, type, "x", major));
        mounts.back().minor = static_cast<std::uint32_t>(mounts.size());
    };
    for (int i = 0; i < 20; ++i) {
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

TEST(Letters, NoRootLeavesCFree) {
    EXPECT_EQ(lettered({mounted("/data", "ext4", "/dev/sdb1", 8)}),
              (std::vector<std::string>{"D /data"}));
}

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
    mounts[1].own_root = false;  // /etc/hosts
    mounts[2].minor = mounts[3].minor = 40;
    mounts[2].own_root = false;  // /@sub
    mounts[3].own_root = false;  // /@data
    mounts[4].minor = 41;
    mounts[5].minor = 42;
    mounts[6].own_root = false;  // /long
    mounts[8].minor = mounts[9].minor = 43;
    mounts[9].own_root = false;  // /.X11-unix
    EXPECT_EQ(lettered(mounts),
              (std::vector<std::string>{"C /", "D /data", "E /scratch", "F /srv", "G /tmp"}));
}

}  // namespace
}  // namespace drivlet
