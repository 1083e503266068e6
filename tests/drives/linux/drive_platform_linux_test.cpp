// The Linux platform on fake system trees: the drives of each kind of machine, the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "drives/linux/drive_platform_linux.hpp"
#include "support/fake_system.hpp"
#include "support/row_name.hpp"
#include "support/scoped_environment.hpp"
#include "support/shown_drives.hpp"

namespace drivlet {
namespace {

namespace fs = std::filesystem;
using testing::drive;
using testing::FakeDevice;
using testing::FakeSystem;
using testing::not_ready;
using testing::shown_drives;
using testing::ShownDrive;
using enum DriveType;

// statvfs answers for every mount point but the dead ones; read-only ones say so.
VolumeStat answering(const fs::path& root, std::set<std::string> dead = {},
                     std::set<std::string> read_only = {}) {
    // The table names each mount point as the machine sees it, while statvfs is called with the
    // path under the fake tree. The tree's own prefix is cut off so that both sides compare alike.
    // For example, with the tree at /tmp/x, a call on "/tmp/x/media/cdrom" gives the point
    // "/media/cdrom", which is the form the dead and read_only sets hold. Every path passed in is
    // expected to start with the tree's root text.
    const std::string prefix = root.string();
    // The prefix and both sets are captured by value. The returned callable owns its copies and
    // stays usable after the caller's arguments are gone. It returns what statvfs returns: 0 for
    // an answer and -1 for a failure.
    return [prefix, dead, read_only](const char* path, struct statvfs* status) {
        const std::string point = std::string(path).substr(prefix.size());
        // A dead point fails before the struct is touched. The caller gets the same -1 a vanished
        // or unreachable mount would give, with the status left as it was.
        if (dead.contains(point)) {
            return -1;
        }
        *status = {};
        // 255 is the figure the flags test expects back as each volume's max_component_length.
        status->f_namemax = 255;
        // Only ST_RDONLY or nothing is reported. The hostile-labels test puts "/media/cdrom" in
        // this set, and expects READ_ONLY_VOLUME for that volume.
        status->f_flag = read_only.contains(point) ? ST_RDONLY : 0;
        return 0;
    };
}

// One kind of machine: its devices, the single files bound over, its mount
// table, and every drive a user must see.
struct Machine {
    // Printed by PrintTo when a row fails, so a failure reads by the machine's name rather than a
    // dump of the struct.
    const char* name;
    // Each device is added to the fake tree before the mount table is written. Its number
    // (major:minor) is what a table line's third field can match; anonymous numbers such as 0:40
    // match none of them.
    std::vector<FakeDevice> devices;
    // Paths relative to the fake root, written as empty files. The single-file bind mounts in the
    // table, such as "/etc/hosts", then land on a file and not on a folder.
    std::vector<std::string> files;
    // The text of the mount table in mountinfo form: mount id, parent id, major:minor, the root
    // within the file system, the mount point, options, then after " - " the type, source and
    // super options. Spaces in a point are escaped as \040.
    std::string mountinfo;
    // Compared whole with EXPECT_EQ. The count, the order, and each drive's letter, type, label,
    // file system name and serial must all match. A mount missing from this list must not get a
    // letter.
    std::vector<ShownDrive> drives;
};

// A failed row reads by its name.
void PrintTo(const Machine& row, std::ostream* out) {
    *out << row.name;
}

// A value-parameterised fixture: each Machine from the three instantiations below runs as its own
// test instance, with no shared state between rows.
class RealMachines : public ::testing::TestWithParam<Machine> {};

// The name's claim rests on the rows: pseudo file systems, runtime folders, package images, boot
// partitions, container plumbing and bind mounts of one device may all appear in a table, and none
// of them may get a letter unless the row lists it.
TEST_P(RealMachines, LetterTheUsersVolumesOnly) {
    const Machine& machine = GetParam();
    // A fresh fake tree per row, so devices and files of one machine never leak into the next.
    FakeSystem system;
    // Devices go in first, so the table written below can refer to their numbers and names.
    for (const FakeDevice& device : machine.devices) {
        system.add(device);
    }
    // Empty contents are enough; what matters is that a file exists at each single-file mount
    // target.
    for (const std::string& file : machine.files) {
        system.write(file, "");
    }
    // Written last, once the devices and files it names are in place.
    system.mount_table(machine.mountinfo);
    // Every point answers here and no time budget is passed, unlike the hang tests below. Every
    // drive a row expects is therefore ready, and none is reported as not_ready.
    const auto platform = make_mounts_platform(system.root(), answering(system.root()));
    // shown_drives reads the platform's letters and volume facts into ShownDrive rows that compare
    // with the row's drives.
    EXPECT_EQ(shown_drives(*platform), machine.drives);
}

// Builds count lines for per-pod token mounts, each a tmpfs under its own pod folder. With i = 0
// the id is "100", the device 0:100 and the pod folder "pod100". count 3 yields three lines with
// ids 100, 101 and 102.
std::string kubelet_secrets(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        // Starting at 100 keeps both the mount ids and the anonymous minors clear of the other
        // lines in the node row, which use ids 1 and 50–56 and minors 60 and 61. With count 21 the
        // ids run 100 to 120.
        const std::string id = std::to_string(100 + i);
        lines += id + " 1 0:" + id + " / /var/lib/kubelet/pods/pod" + id +
                 "/volumes/kubernetes.io~secret/token rw - tmpfs tmpfs rw\n";
    }
    // Each line ends in '\n', so the result can be spliced between other table text. A count of 0
    // or less gives an empty string.
    return lines;
}

// Shared by several rows' root devices. Where that device is shown, the row expects the UUID's
// first eight hex digits as its serial: "1b4e28ba-…" gives 0x1B4E28BA.
const std::string ROOT_UUID = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";

// Each Machine becomes one instance, with testing::RowName() passed to name it. The serials
// expected follow the devices' UUIDs: "0A1B-2C3D" gives 0x0A1B2C3D and "a0000001-0000-0000-0000-0"
// gives 0xA0000001, while devices with no uuid show none. One device mounted at many places gives
// one drive: the container row mounts sda1 at three files, a folder and a single file, and expects
// just one ext4 drive. Labels and points unescape: "USB\x20STICK" and "USB\040STICK" both read
// "USB STICK".
INSTANTIATE_TEST_SUITE_P(
    Rows, RealMachines,
    ::testing::Values(
        Machine{.name = "uefi_laptop_with_snaps",
                .devices = {{.name = "nvme0n1p1",
                             .number = "259:1",
                             .disk = "nvme0n1",
                             .partition_type = testing::EFI_SYSTEM_PARTITION,
                             .uuid = "ABCD-1234"},
                            {.name = "nvme0n1p2",
                             .number = "259:2",
                             .disk = "nvme0n1",
                             .label = "ubuntu",
                             .uuid = ROOT_UUID},
                            {.name = "nvme0n1p3",
                             .number = "259:3",
                             .disk = "nvme0n1",
                             .label = "home",
                             .uuid = "5f3b6c2a-0000-4000-8000-000000000000"},
                            {.name = "nvme0n1p4",
                             .number = "259:4",
                             .disk = "nvme0n1",
                             .partition_type = "C12A7328-F81F-11D2-BA4B-00A0C93EC93B"},
                            {.name = "nvme0n1p5", .number = "259:5", .disk = "nvme0n1"},
                            {.name = "sda1",
                             .number = "8:1",
                             .disk = "sda",
                             .removable = true,
                             .label = "USB\\x20STICK",
                             .uuid = "0A1B-2C3D"}},
                .mountinfo = "22 1 259:2 / / rw,relatime - ext4 /dev/nvme0n1p2 rw\n"
                             "23 22 0:21 / /proc rw - proc proc rw\n"
                             "24 22 0:22 / /sys rw - sysfs sysfs rw\n"
                             "25 22 0:5 / /dev rw - devtmpfs udev rw\n"
                             "26 22 0:25 / /run rw - tmpfs tmpfs rw\n"
                             "27 22 259:5 / /boot rw - ext4 /dev/nvme0n1p5 rw\n"
                             "28 27 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n"
                             "29 22 259:3 / /home rw - ext4 /dev/nvme0n1p3 rw\n"
                             "30 22 7:0 / /snap/core22/1122 ro - squashfs /dev/loop0 ro\n"
                             "31 22 7:1 / /snap/firefox/4173 ro - squashfs /dev/loop1 ro\n"
                             "32 26 0:48 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                             "33 32 0:49 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
                             "34 32 0:50 / /run/user/1000/doc rw - fuse.portal portal rw\n"
                             "35 26 8:1 / /run/media/alice/USB\\040STICK rw - vfat /dev/sda1 rw\n"
                             "36 22 0:51 / /tmp rw - tmpfs tmpfs rw\n"
                             "37 36 0:52 / /tmp/.mount_KritaX ro - fuse.Krita.AppImage Krita ro\n"
                             "38 22 259:4 / /mnt/old-esp rw - vfat /dev/nvme0n1p4 rw\n"
                             "39 22 0:53 / /mnt/vmblock rw - fuse.vmware-vmblock vmblock rw\n",
                .drives = {drive('C', Fixed, "ubuntu", "ext4", 0x1B4E28BA),
                           drive('D', Fixed, "home", "ext4", 0x5F3B6C2A),
                           drive('E', Removable, "USB STICK", "vfat", 0x0A1B2C3D),
                           drive('F', RamDisk, "", "tmpfs")}},
        Machine{
            .name = "docker_container",
            .devices = {{.name = "sda1", .number = "8:1", .disk = "sda"}},
            .files = {"etc/resolv.conf", "etc/hostname", "etc/hosts", "app.conf"},
            .mountinfo =
                "600 550 0:120 / / rw - overlay overlay rw,lowerdir=/var/lib/docker/overlay2/l/A\n"
                "601 600 0:123 / /proc rw - proc proc rw\n"
                "602 600 0:124 / /dev rw - tmpfs tmpfs rw\n"
                "603 602 0:125 / /dev/pts rw - devpts devpts rw\n"
                "604 600 0:126 / /sys ro - sysfs sysfs ro\n"
                "605 604 0:127 / /sys/fs/cgroup ro - cgroup2 cgroup ro\n"
                "606 602 0:122 / /dev/mqueue rw - mqueue mqueue rw\n"
                "607 602 0:128 / /dev/shm rw - tmpfs shm rw\n"
                "608 600 8:1 /var/lib/docker/containers/abc/resolv.conf /etc/resolv.conf rw - ext4 "
                "/dev/sda1 rw\n"
                "609 600 8:1 /var/lib/docker/containers/abc/hostname /etc/hostname rw - ext4 "
                "/dev/sda1 rw\n"
                "610 600 8:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw - ext4 /dev/sda1 "
                "rw\n"
                "611 600 8:1 /srv/site /var/www/html rw - ext4 /dev/sda1 rw\n"
                "612 600 8:1 /srv/site/app.conf /app.conf ro - ext4 /dev/sda1 ro\n",
            .drives = {drive('C', Fixed, "", "overlay"), drive('D', Fixed, "", "ext4")}},
        Machine{
            .name = "kubernetes_pod",
            .devices = {{.name = "nvme0n1p1", .number = "259:1", .disk = "nvme0n1"},
                        {.name = "nvme1n1", .number = "259:5"}},
            .files = {"etc/hosts", "etc/hostname", "dev/termination-log"},
            .mountinfo =
                "1 0 0:200 / / rw - overlay overlay rw\n"
                "2 1 0:201 / /proc rw - proc proc rw\n"
                "3 1 0:202 / /dev rw - tmpfs tmpfs rw\n"
                "4 1 0:203 / /sys ro - sysfs sysfs ro\n"
                "5 1 259:1 /var/lib/kubelet/pods/9f1c/etc-hosts /etc/hosts rw - ext4 "
                "/dev/nvme0n1p1 rw\n"
                "6 3 259:1 /var/lib/kubelet/pods/9f1c/containers/app/0a1b /dev/termination-log rw "
                "- ext4 /dev/nvme0n1p1 rw\n"
                "7 1 259:1 /var/lib/containerd/io.containerd.grpc.v1.cri/sandboxes/77/hostname "
                "/etc/hostname rw - ext4 /dev/nvme0n1p1 rw\n"
                "8 1 0:210 / /var/run/secrets/kubernetes.io/serviceaccount ro - tmpfs tmpfs ro\n"
                "9 1 259:5 / /data rw - ext4 /dev/nvme1n1 rw\n"
                "10 1 0:211 / /host/var/run/containerd/io.containerd.runtime.v2.task/k8s.io/77/"
                "rootfs rw - overlay overlay rw\n",
            .drives = {drive('C', Fixed, "", "overlay"), drive('D', Fixed, "", "ext4")}},
        Machine{
            .name = "kubernetes_node",
            .devices = {{.name = "nvme0n1p1",
                         .number = "259:1",
                         .disk = "nvme0n1",
                         .label = "cloudimg-rootfs",
                         .uuid = ROOT_UUID},
                        {.name = "nvme1n1", .number = "259:2", .uuid = "a0000001-0000-0000-0000-0"},
                        {.name = "nvme2n1", .number = "259:3", .uuid = "a0000002-0000-0000-0000-0"},
                        {.name = "nvme3n1", .number = "259:4", .uuid = "a0000003-0000-0000-0000-0"},
                        {.name = "nvme4n1", .number = "259:6"}},
            .mountinfo =
                "1 0 259:1 / / rw - ext4 /dev/nvme0n1p1 rw\n" + kubelet_secrets(21) +
                "50 1 0:60 / /run/containerd/io.containerd.runtime.v2.task/k8s.io/a1/rootfs rw - "
                "overlay overlay rw\n"
                "51 1 0:61 / /data/kubelet/pods/p9/volumes/kubernetes.io~projected/x rw - tmpfs "
                "tmpfs rw\n"
                "52 1 259:6 / /var/lib/kubelet/plugins/kubernetes.io/csi/pv/v1/globalmount rw - "
                "ext4 /dev/nvme4n1 rw\n"
                "53 1 259:6 / /var/lib/kubelet/pods/p1/volumes/kubernetes.io~csi/v1/mount rw - "
                "ext4 /dev/nvme4n1 rw\n"
                "54 1 259:2 / /mnt/disks/ssd0 rw - ext4 /dev/nvme1n1 rw\n"
                "55 1 259:3 / /mnt/disks/ssd1 rw - ext4 /dev/nvme2n1 rw\n"
                "56 1 259:4 / /mnt/disks/ssd2 rw - ext4 /dev/nvme3n1 rw\n",
            .drives = {drive('C', Fixed, "cloudimg-rootfs", "ext4", 0x1B4E28BA),
                       drive('D', Fixed, "", "ext4", 0xA0000001),
                       drive('E', Fixed, "", "ext4", 0xA0000002),
                       drive('F', Fixed, "", "ext4", 0xA0000003)}},
        Machine{
            .name = "docker_host",
            .devices = {{.name = "sda1", .number = "8:1", .disk = "sda", .label = "root"},
                        {.name = "sdb1", .number = "8:17", .disk = "sdb", .label = "srv"},
                        {.name = "dm-3", .number = "253:3", .dm_name = "docker-8:1-1234-c0ffee"},
                        {.name = "dm-4", .number = "253:4", .dm_name = "docker-8:1-1234-pool"}},
            .mountinfo =
                "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                "2 1 0:50 / /var/lib/docker/overlay2/3f2a/merged rw - overlay overlay rw\n"
                "3 1 0:51 / /var/lib/docker/overlay2/9e1b/merged rw - overlay overlay rw\n"
                "4 1 0:52 / /var/lib/docker/aufs/mnt/77aa rw - aufs none rw\n"
                "5 1 253:3 / /var/lib/docker/devicemapper/mnt/c0ffee rw - xfs "
                "/dev/mapper/docker-8:1-1234-c0ffee rw\n"
                "6 1 0:4 net:[4026532] /run/docker/netns/default rw - nsfs nsfs rw\n"
                "7 1 0:53 / /var/lib/docker/containers/c0ffee/mounts/shm rw - tmpfs shm rw\n"
                "8 1 253:4 / /mnt/thin rw - xfs /dev/mapper/docker-8:1-1234-pool rw\n"
                "9 1 0:54 / /containers/overlay/merged rw - overlay overlay rw\n"
                "10 1 8:17 / /srv rw - ext4 /dev/sdb1 rw\n",
            .drives = {drive('C', Fixed, "root", "ext4"), drive('D', Fixed, "srv", "ext4")}},
        Machine{.name = "wsl2",
                .devices = {{.name = "sdc", .number = "8:32"}},
                .mountinfo = "1 0 8:32 / / rw - ext4 /dev/sdc rw\n"
                             "2 1 0:20 / /mnt/wsl rw - tmpfs tmpfs rw\n"
                             "3 1 0:21 / /usr/lib/wsl/drivers ro - 9p drivers ro\n"
                             "4 1 0:22 / /usr/lib/wsl/lib ro - overlay none ro\n"
                             "5 1 0:23 / /mnt/wslg rw - tmpfs none rw\n"
                             "6 5 0:24 / /mnt/wslg/doc rw - overlay none rw\n"
                             "7 1 0:23 /.X11-unix /tmp/.X11-unix rw - tmpfs none rw\n"
                             "8 1 0:25 / /mnt/c rw - 9p C:\\134 rw\n"
                             "9 1 0:26 / /mnt/d rw - 9p D:\\134 rw\n"
                             "10 1 0:28 / /run/user rw - tmpfs none rw\n",
                .drives = {drive('C', Fixed, "", "ext4"), drive('D', Network, "", "9p"),
                           drive('E', Network, "", "9p")}},
        Machine{.name = "raspberry_pi",
                .devices = {{.name = "mmcblk0p1",
                             .number = "179:1",
                             .disk = "mmcblk0",
                             .mmc_type = "SD",
                             .label = "bootfs",
                             .uuid = "5DE4-665C"},
                            {.name = "mmcblk0p2",
                             .number = "179:2",
                             .disk = "mmcblk0",
                             .mmc_type = "SD",
                             .label = "rootfs",
                             .uuid = "3857a514-b0f4-49ce-8430-34762068bb6f"},
                            {.name = "sda1",
                             .number = "8:1",
                             .disk = "sda",
                             .removable = true,
                             .label = "STICK",
                             .uuid = "1234-ABCD"}},
                .mountinfo = "1 0 179:2 / / rw - ext4 /dev/root rw\n"
                             "2 1 179:1 / /boot/firmware rw - vfat /dev/mmcblk0p1 rw\n"
                             "3 1 8:1 / /media/pi/STICK rw - exfat /dev/sda1 rw\n"
                             "4 1 0:30 / /run rw - tmpfs tmpfs rw\n",
                .drives = {drive('C', Fixed, "rootfs", "ext4", 0x3857A514),
                           drive('D', Removable, "STICK", "exfat", 0x1234ABCD)}},
        Machine{
            .name = "vm_guest_with_shared_folders",
            .devices = {{.name = "vda1", .number = "252:1", .disk = "vda", .label = "root"}},
            .mountinfo = "1 0 252:1 / / rw - ext4 /dev/vda1 rw\n"
                         "2 1 0:40 / /mnt/hgfs rw - fuse.vmhgfs-fuse vmhgfs-fuse rw\n"
                         "3 1 0:41 / /media/sf_Shared rw - vboxsf Shared rw\n"
                         "4 1 0:42 / /mnt/host rw - virtiofs hostshare rw\n"
                         "5 1 0:43 / /run/vmblock-fuse rw - fuse.vmware-vmblock vmblock rw\n"
                         "6 1 0:44 / /home/alice/Private rw - ecryptfs /home/alice/.Private rw\n"
                         "7 1 0:45 / /srv/pool rw - fuse.mergerfs disk1:disk2 rw\n"
                         "8 1 0:46 / /mnt/9p rw - 9p hostshare rw\n",
            .drives = {drive('C', Fixed, "root", "ext4"), drive('D', Fixed, "", "ecryptfs"),
                       drive('E', Network, "", "vboxsf"), drive('F', Network, "", "9p"),
                       drive('G', Network, "", "fuse.vmhgfs-fuse"),
                       drive('H', Network, "", "virtiofs"),
                       drive('I', Fixed, "", "fuse.mergerfs")}},
        Machine{.name = "root_on_zfs_desktop",
                .devices = {{.name = "nvme0n1p1",
                             .number = "259:1",
                             .disk = "nvme0n1",
                             .partition_type = testing::EFI_SYSTEM_PARTITION}},
                .mountinfo = "1 0 0:25 / / rw - zfs rpool/ROOT/ubuntu_x1 rw\n"
                             "2 1 0:26 / /home rw - zfs rpool/USERDATA/home rw\n"
                             "3 1 0:27 / /var/log rw - zfs rpool/ROOT/ubuntu_x1/var/log rw\n"
                             "4 1 0:30 / /boot rw - zfs bpool/BOOT/ubuntu_x1 rw\n"
                             "5 1 0:40 / /tank rw - zfs tank rw\n"
                             "6 5 0:41 / /tank/media rw - zfs tank/media rw\n"
                             "7 4 259:1 / /boot/efi rw - vfat /dev/nvme0n1p1 rw\n",
                .drives = {drive('C', Fixed, "rpool", "zfs"), drive('D', Fixed, "tank", "zfs")}},
        Machine{.name = "server_with_bind_mounts_of_subfolders",
                .devices = {{.name = "sda1", .number = "8:1", .disk = "sda", .label = "system"},
                            {.name = "sdb1",
                             .number = "8:17",
                             .disk = "sdb",
                             .label = "data",
                             .uuid = "0a1b2c3d-0000-4000-8000-000000000000"},
                            {.name = "sdc", .number = "8:32", .label = "backup"}},
                .mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "2 1 8:17 /.tmp /tmp rw - xfs /dev/sdb1 rw\n"
                             "3 1 8:17 / /data rw - xfs /dev/sdb1 rw\n"
                             "4 1 8:17 /www /srv/www rw - xfs /dev/sdb1 rw\n"
                             "5 1 0:35 /@backup /mnt/backup rw - btrfs /dev/sdc rw\n"
                             "6 1 0:35 /@snapshots /mnt/snap rw - btrfs /dev/sdc rw\n"
                             "7 1 8:1 /home /home rw - ext4 /dev/sda1 rw\n",
                .drives = {drive('C', Fixed, "system", "ext4"),
                           drive('D', Fixed, "data", "xfs", 0x0A1B2C3D),
                           drive('E', Fixed, "backup", "btrfs")}}),
    testing::RowName());

// The vault of a ChromeOS user: cryptohome names it by a hash of the account.
const std::string VAULT = "a1b2c3d4e5f60718293a4b5c6d7e8f9012345678";

// Machines that build their system from mounts, or keep a special store.
INSTANTIATE_TEST_SUITE_P(
    AssembledSystems, RealMachines,
    ::testing::Values(
        // What a terminal app sees on an older phone: the root in memory, the
        // internal storage and the card seen through sdcardfs. Phones keep no
        // udev records: a card shows its volume number only through its name.
        Machine{
            .name = "android_sdcardfs_with_sd_card",
            .devices =
                {{.name = "dm-0", .number = "253:0"},
                 {.name = "dm-1", .number = "253:1"},
                 {.name = "dm-2", .number = "253:2"},
                 {.name = "mmcblk0p1", .number = "179:1", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk0p4", .number = "179:4", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk0p20", .number = "179:20", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk0p21", .number = "179:21", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk0p22", .number = "179:22", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk0p23", .number = "179:23", .disk = "mmcblk0", .mmc_type = "MMC"},
                 {.name = "mmcblk1p1", .number = "179:65", .disk = "mmcblk1", .mmc_type = "SD"}},
            .mountinfo =
                "1 0 0:1 / / ro - rootfs rootfs ro\n"
                "2 1 0:13 / /dev rw - tmpfs tmpfs rw\n"
                "3 2 0:14 / /dev/pts rw - devpts devpts rw\n"
                "4 1 0:4 / /proc rw - proc proc rw\n"
                "5 1 0:15 / /sys rw - sysfs sysfs rw\n"
                "6 1 253:0 / /system ro - ext4 /dev/block/dm-0 ro\n"
                "7 1 253:1 / /vendor ro - ext4 /dev/block/dm-1 ro\n"
                "8 7 179:1 / /vendor/firmware_mnt ro - vfat /dev/block/bootdevice/by-name/modem "
                "ro\n"
                "9 7 179:4 / /vendor/dsp ro - ext4 /dev/block/bootdevice/by-name/dsp ro\n"
                "10 1 179:20 / /cache rw - ext4 /dev/block/bootdevice/by-name/cache rw\n"
                "11 1 179:22 / /custom ro - ext4 /dev/block/bootdevice/by-name/custom ro\n"
                "12 1 253:2 / /data rw - f2fs /dev/block/dm-2 rw\n"
                "13 1 0:16 / /mnt rw - tmpfs tmpfs rw\n"
                "14 13 179:21 / /mnt/vendor/persist rw - ext4 "
                "/dev/block/bootdevice/by-name/persist rw\n"
                "15 13 179:23 / /mnt/elabel rw - ext4 /dev/block/bootdevice/by-name/elabel rw\n"
                "16 13 179:65 / /mnt/media_rw/3533-3632 rw - vfat /dev/block/vold/public:179,65 "
                "rw\n"
                "17 13 0:30 / /mnt/runtime/default/emulated rw - sdcardfs /data/media rw\n"
                "18 13 0:30 / /mnt/runtime/write/emulated rw - sdcardfs /data/media rw\n"
                "19 13 0:31 / /mnt/runtime/default/3533-3632 rw - sdcardfs /mnt/media_rw/3533-3632 "
                "rw\n"
                "20 13 0:31 / /mnt/runtime/write/3533-3632 rw - sdcardfs /mnt/media_rw/3533-3632 "
                "rw\n"
                "21 1 0:17 / /storage rw - tmpfs tmpfs rw\n"
                "22 21 0:30 / /storage/emulated rw - sdcardfs /data/media rw\n"
                "23 21 0:31 / /storage/3533-3632 rw - sdcardfs /mnt/media_rw/3533-3632 rw\n"
                "24 21 0:16 /user/0 /storage/self rw - tmpfs tmpfs rw\n"
                "25 1 0:18 / /acct rw - cgroup none rw\n"
                "26 1 0:19 / /config rw - configfs none rw\n",
            .drives = {drive('C', Fixed, "", "rootfs"),
                       drive('D', Removable, "", "vfat", 0x35333632),
                       drive('E', Fixed, "", "sdcardfs")}},
        // A newer phone: the system is the root, shared storage is served by
        // FUSE, and an app's /storage is a folder of the /mnt holder.
        Machine{
            .name = "android_fuse_system_as_root",
            .devices =
                {{.name = "dm-5", .number = "253:5"},
                 {.name = "dm-6", .number = "253:6"},
                 {.name = "dm-7", .number = "253:7"},
                 {.name = "dm-8", .number = "253:8"},
                 {.name = "dm-40", .number = "253:40"},
                 {.name = "loop5", .number = "7:40"},
                 {.name = "sda10", .number = "8:10", .disk = "sda"},
                 {.name = "sda11", .number = "8:11", .disk = "sda"},
                 {.name = "mmcblk0p1", .number = "179:1", .disk = "mmcblk0", .mmc_type = "SD"},
                 {.name = "sdg1", .number = "8:97", .disk = "sdg", .removable = true}},
            .mountinfo =
                "1 0 253:5 / / ro - ext4 /dev/block/dm-5 ro\n"
                "2 1 0:6 / /dev rw - tmpfs tmpfs rw\n"
                "3 2 0:14 / /dev/pts rw - devpts devpts rw\n"
                "4 1 0:4 / /proc rw - proc proc rw\n"
                "5 1 0:15 / /sys rw - sysfs sysfs rw\n"
                "6 1 253:6 / /system_ext ro - ext4 /dev/block/dm-6 ro\n"
                "7 1 253:7 / /vendor ro - erofs /dev/block/dm-7 ro\n"
                "8 1 253:8 / /product ro - erofs /dev/block/dm-8 ro\n"
                "9 1 0:20 / /apex rw - tmpfs tmpfs rw\n"
                "10 9 7:40 / /apex/com.android.art@341010000 ro - ext4 /dev/block/loop5 ro\n"
                "11 9 7:40 / /apex/com.android.art ro - ext4 /dev/block/loop5 ro\n"
                "12 1 0:21 / /linkerconfig rw - tmpfs tmpfs rw\n"
                "13 1 8:10 / /metadata rw - ext4 /dev/block/by-name/metadata rw\n"
                "14 1 253:40 / /data rw - f2fs /dev/block/dm-40 rw\n"
                "15 1 0:22 / /mnt rw - tmpfs tmpfs rw\n"
                "16 15 8:11 / /mnt/vendor/persist rw - ext4 /dev/block/sda11 rw\n"
                "17 15 179:1 / /mnt/media_rw/1234-ABCD rw - exfat /dev/block/vold/public:179,1 rw\n"
                "18 15 8:97 / /mnt/media_rw/6F1E-0B21 rw - vfat /dev/block/vold/public:8,97 rw\n"
                "19 15 0:45 / /mnt/user/0/emulated rw - fuse /dev/fuse rw\n"
                "20 15 0:46 / /mnt/user/0/1234-ABCD rw - fuse /dev/fuse rw\n"
                "21 15 0:47 / /mnt/user/0/6F1E-0B21 rw - fuse /dev/fuse rw\n"
                "22 15 253:40 /media /mnt/pass_through/0/emulated rw - f2fs /dev/block/dm-40 rw\n"
                "23 15 0:45 / /mnt/installer/0/emulated rw - fuse /dev/fuse rw\n"
                "24 15 0:45 / /mnt/androidwritable/0/emulated rw - fuse /dev/fuse rw\n"
                "25 1 0:22 /user/0 /storage rw - tmpfs tmpfs rw\n"
                "26 25 0:45 / /storage/emulated rw - fuse /dev/fuse rw\n"
                "27 25 0:46 / /storage/1234-ABCD rw - fuse /dev/fuse rw\n"
                "28 25 0:47 / /storage/6F1E-0B21 rw - fuse /dev/fuse rw\n"
                "29 26 253:40 /media/0/Android/data /storage/emulated/0/Android/data rw - f2fs "
                "/dev/block/dm-40 rw\n"
                "30 1 0:23 / /data_mirror rw - tmpfs tmpfs rw\n"
                "31 30 253:40 /data /data_mirror/data_ce/null rw - f2fs /dev/block/dm-40 rw\n"
                "32 1 0:24 / /debug_ramdisk rw - tmpfs tmpfs rw\n"
                "33 1 0:25 / /second_stage_resources rw - tmpfs tmpfs rw\n",
            .drives = {drive('C', Fixed, "", "ext4"),
                       drive('D', Removable, "", "exfat", 0x1234ABCD),
                       drive('E', Removable, "", "vfat", 0x6F1E0B21),
                       drive('F', Fixed, "", "fuse")}},
        // The host: the stateful partition, its encrypted part and the OEM
        // partition are the system's; the user's vault is shown where the user
        // sees it, its cache volume is not.
        Machine{
            .name = "chromeos_host",
            .devices = {{.name = "mmcblk0p1",
                         .number = "179:1",
                         .disk = "mmcblk0",
                         .mmc_type = "MMC",
                         .label = "H-STATE"},
                        {.name = "mmcblk0p3",
                         .number = "179:3",
                         .disk = "mmcblk0",
                         .mmc_type = "MMC",
                         .label = "ROOT-A",
                         .uuid = ROOT_UUID},
                        {.name = "mmcblk0p8",
                         .number = "179:8",
                         .disk = "mmcblk0",
                         .mmc_type = "MMC",
                         .label = "OEM"},
                        {.name = "dm-0", .number = "254:0", .dm_name = "encstateful"},
                        {.name = "dm-1", .number = "254:1", .dm_name = "dmcrypt-a1b2c3d4-data"},
                        {.name = "dm-2", .number = "254:2", .dm_name = "dmcrypt-a1b2c3d4-cache"},
                        {.name = "sda1",
                         .number = "8:1",
                         .disk = "sda",
                         .removable = true,
                         .label = "KINGSTON",
                         .uuid = "5E6F-7A8B"}},
            .mountinfo = "1 0 179:3 / / ro - ext2 /dev/root ro\n"
                         "2 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
                         "3 1 0:4 / /proc rw - proc proc rw\n"
                         "4 1 0:15 / /sys rw - sysfs sysfs rw\n"
                         "5 1 0:20 / /run rw - tmpfs tmpfs rw\n"
                         "6 1 0:21 / /tmp rw - tmpfs tmp rw\n"
                         "7 1 179:1 / /mnt/stateful_partition rw - ext4 /dev/mmcblk0p1 rw\n"
                         "8 1 179:1 /home /home rw - ext4 /dev/mmcblk0p1 rw\n"
                         "9 1 179:8 / /usr/share/oem ro - ext4 /dev/mmcblk0p8 ro\n"
                         "10 7 254:0 / /mnt/stateful_partition/encrypted rw - ext4 "
                         "/dev/mapper/encstateful rw\n"
                         "11 1 254:0 /var /var rw - ext4 /dev/mapper/encstateful rw\n"
                         "12 8 254:0 /chronos /home/chronos rw - ext4 /dev/mapper/encstateful rw\n"
                         "13 1 0:22 / /media rw - tmpfs media rw\n"
                         "14 8 254:1 / /home/.shadow/" +
                         VAULT +
                         "/mount rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "15 8 254:2 / /home/.shadow/" +
                         VAULT +
                         "/cache rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-cache rw\n"
                         "16 12 254:1 /user /home/chronos/user rw - ext4 "
                         "/dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "17 8 254:1 /user /home/user/" +
                         VAULT +
                         " rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "18 12 254:1 /user /home/chronos/u-" +
                         VAULT +
                         " rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "19 8 254:1 /root /home/root/" +
                         VAULT +
                         " rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "20 16 254:2 /user/GCache /home/chronos/user/GCache rw - ext4 "
                         "/dev/mapper/dmcrypt-a1b2c3d4-cache rw\n"
                         "21 5 254:1 /root/session_manager /run/daemon-store/session_manager/" +
                         VAULT +
                         " rw - ext4 /dev/mapper/dmcrypt-a1b2c3d4-data rw\n"
                         "22 13 0:40 / /media/fuse/drivefs-5f4a rw - fuse.drivefs drivefs rw\n"
                         "23 13 0:41 / /media/fuse/fusebox rw - fuse.fusebox fusebox://fusebox rw\n"
                         "24 13 8:1 / /media/removable/KINGSTON rw - vfat /dev/sda1 rw\n",
            .drives = {drive('C', Fixed, "ROOT-A", "ext2", 0x1B4E28BA),
                       drive('D', Fixed, "", "ext4"), drive('E', Network, "", "fuse.drivefs"),
                       drive('F', Removable, "KINGSTON", "vfat", 0x5E6F7A8B),
                       drive('G', RamDisk, "", "tmpfs")}},
        // Two chroots: one bound from the host's own places, one with fresh
        // ones; a user's folder named "dev" is no chroot's.
        Machine{
            .name = "build_host_with_two_chroots",
            .devices = {{.name = "sda2", .number = "8:2", .disk = "sda", .label = "system"},
                        {.name = "sda3", .number = "8:3", .disk = "sda", .label = "home"},
                        {.name = "sdb1", .number = "8:17", .disk = "sdb", .label = "gentoo"},
                        {.name = "sdc1", .number = "8:33", .disk = "sdc", .label = "projects"}},
            .mountinfo =
                "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
                "2 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
                "3 2 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                "4 2 0:25 / /dev/pts rw - devpts devpts rw\n"
                "5 2 0:19 / /dev/mqueue rw - mqueue mqueue rw\n"
                "6 1 0:4 / /proc rw - proc proc rw\n"
                "7 1 0:15 / /sys rw - sysfs sysfs rw\n"
                "8 1 0:26 / /run rw - tmpfs tmpfs rw\n"
                "9 1 8:3 / /home rw - ext4 /dev/sda3 rw\n"
                "10 9 8:33 / /home/alice/dev rw - ext4 /dev/sdc1 rw\n"
                "11 1 8:17 / /mnt/gentoo rw - ext4 /dev/sdb1 rw\n"
                "12 11 0:50 / /mnt/gentoo/proc rw - proc proc rw\n"
                "13 11 0:15 / /mnt/gentoo/sys rw - sysfs sysfs rw\n"
                "14 13 0:27 / /mnt/gentoo/sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                "15 11 0:5 / /mnt/gentoo/dev rw - devtmpfs devtmpfs rw\n"
                "16 15 0:24 / /mnt/gentoo/dev/shm rw - tmpfs tmpfs rw\n"
                "17 15 0:25 / /mnt/gentoo/dev/pts rw - devpts devpts rw\n"
                "18 15 0:19 / /mnt/gentoo/dev/mqueue rw - mqueue mqueue rw\n"
                "19 11 0:26 / /mnt/gentoo/run rw - tmpfs tmpfs rw\n"
                "20 1 0:60 / /var/lib/mock/fedora-40-x86_64/root/proc rw - proc proc rw\n"
                "21 1 0:61 / /var/lib/mock/fedora-40-x86_64/root/sys ro - sysfs sysfs ro\n"
                "22 1 0:62 / /var/lib/mock/fedora-40-x86_64/root/dev/shm rw - tmpfs tmpfs rw\n"
                "23 1 0:63 / /var/lib/mock/fedora-40-x86_64/root/dev/pts rw - devpts devpts rw\n"
                "24 1 0:64 / /var/lib/mock/fedora-40-x86_64/root/run rw - tmpfs tmpfs rw\n"
                "25 1 8:2 /var/cache/mock/dnf /var/lib/mock/fedora-40-x86_64/root/var/cache/dnf rw "
                "- ext4 /dev/sda2 rw\n"
                "26 1 0:65 / /tmp rw - tmpfs tmpfs rw\n",
            .drives = {drive('C', Fixed, "system", "ext4"), drive('D', Fixed, "home", "ext4"),
                       drive('E', Fixed, "projects", "ext4"), drive('F', Fixed, "gentoo", "ext4"),
                       drive('G', RamDisk, "", "tmpfs")}},
        // A board whose boot splash keeps its socket on a tiny RAM disk, with
        // a card in its slot mounted by udev.
        Machine{.name = "yocto_board_with_boot_splash",
                .devices = {{.name = "mmcblk0p1",
                             .number = "179:1",
                             .disk = "mmcblk0",
                             .mmc_type = "MMC",
                             .label = "boot"},
                            {.name = "mmcblk0p2",
                             .number = "179:2",
                             .disk = "mmcblk0",
                             .mmc_type = "MMC",
                             .label = "root"},
                            {.name = "mmcblk1p1",
                             .number = "179:33",
                             .disk = "mmcblk1",
                             .mmc_type = "SD",
                             .uuid = "9C33-6BBD"}},
                .mountinfo = "1 0 179:2 / / rw - ext4 /dev/mmcblk0p2 rw\n"
                             "2 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
                             "3 1 0:4 / /proc rw - proc proc rw\n"
                             "4 1 0:15 / /sys rw - sysfs sysfs rw\n"
                             "5 1 0:20 / /run rw - tmpfs tmpfs rw\n"
                             "6 1 0:21 / /mnt/.psplash rw - tmpfs tmpfs rw,size=40k\n"
                             "7 1 179:1 / /boot rw - vfat /dev/mmcblk0p1 rw\n"
                             "8 5 179:33 / /run/media/mmcblk1p1 rw - vfat /dev/mmcblk1p1 rw\n",
                .drives = {drive('C', Fixed, "root", "ext4"),
                           drive('D', Removable, "", "vfat", 0x9C336BBD)}},
        // The cluster's configuration store is a FUSE file system under /etc.
        Machine{.name = "proxmox_host",
                .devices =
                    {{.name = "dm-1", .number = "253:1", .dm_name = "pve-root", .uuid = ROOT_UUID},
                     {.name = "sda2",
                      .number = "8:2",
                      .disk = "sda",
                      .partition_type = testing::EFI_SYSTEM_PARTITION}},
                .mountinfo =
                    "1 0 253:1 / / rw - ext4 /dev/mapper/pve-root rw\n"
                    "2 1 0:5 / /dev rw - devtmpfs udev rw\n"
                    "3 1 0:4 / /proc rw - proc proc rw\n"
                    "4 1 0:15 / /sys rw - sysfs sysfs rw\n"
                    "5 1 0:20 / /run rw - tmpfs tmpfs rw\n"
                    "6 1 8:2 / /boot/efi rw - vfat /dev/sda2 rw\n"
                    "7 1 0:48 / /etc/pve rw - fuse /dev/fuse rw\n"
                    "8 1 0:49 / /var/lib/lxcfs rw - fuse.lxcfs lxcfs rw\n"
                    "9 1 0:50 / /mnt/pve/backup rw - nfs4 10.0.0.5:/export/pve rw\n"
                    "10 1 0:51 / /tank rw - zfs tank rw\n"
                    "11 10 0:52 / /tank/subvol-101-disk-0 rw - zfs tank/subvol-101-disk-0 rw\n",
                .drives = {drive('C', Fixed, "", "ext4", 0x1B4E28BA),
                           drive('D', Network, "", "nfs4"), drive('E', Fixed, "tank", "zfs")}},
        // An image-based system: the root is a composefs overlay, the disk
        // behind it is mounted at /sysroot, with /etc and /var bound from it.
        Machine{
            .name = "composefs_system",
            .devices = {{.name = "vda2",
                         .number = "252:2",
                         .disk = "vda",
                         .partition_type = testing::EFI_SYSTEM_PARTITION},
                        {.name = "vda3", .number = "252:3", .disk = "vda", .label = "boot"},
                        {.name = "vda4",
                         .number = "252:4",
                         .disk = "vda",
                         .label = "root",
                         .uuid = ROOT_UUID}},
            .mountinfo =
                "1 0 0:31 / / ro - overlay composefs ro\n"
                "2 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
                "3 1 0:4 / /proc rw - proc proc rw\n"
                "4 1 0:15 / /sys rw - sysfs sysfs rw\n"
                "5 1 0:20 / /run rw - tmpfs tmpfs rw\n"
                "6 1 252:4 / /sysroot ro - xfs /dev/vda4 ro\n"
                "7 1 252:4 /ostree/deploy/default/deploy/9a8b7c.0/etc /etc rw - xfs /dev/vda4 rw\n"
                "8 1 252:4 /ostree/deploy/default/var /var rw - xfs /dev/vda4 rw\n"
                "9 1 252:3 / /boot rw - ext4 /dev/vda3 rw\n"
                "10 9 252:2 / /boot/efi rw - vfat /dev/vda2 rw\n",
            .drives = {drive('C', Fixed, "", "overlay")}},
        // A diskless compute node: the root in memory, home and software on
        // NFS, scratch on the cluster's parallel file systems.
        Machine{.name = "hpc_node",
                .devices =
                    {{.name = "nvme0n1p1", .number = "259:1", .disk = "nvme0n1", .label = "local"}},
                .mountinfo = "1 0 0:2 / / rw - tmpfs rootfs rw\n"
                             "2 1 0:5 / /dev rw - devtmpfs devtmpfs rw\n"
                             "3 1 0:4 / /proc rw - proc proc rw\n"
                             "4 1 0:15 / /sys rw - sysfs sysfs rw\n"
                             "5 1 0:20 / /run rw - tmpfs tmpfs rw\n"
                             "6 1 0:40 / /home rw - nfs4 storage:/home rw\n"
                             "7 1 0:41 / /scratch rw - beegfs beegfs_nodev rw\n"
                             "8 1 0:42 / /gpfs/projects rw - gpfs projects rw\n"
                             "9 1 0:43 / /opt/apps ro - nfs apps:/export/apps ro\n"
                             "10 1 259:1 / /local rw - xfs /dev/nvme0n1p1 rw\n"
                             "11 1 0:44 / /lustre rw - lustre 10.1.0.1@o2ib:/lfs rw\n",
                .drives = {drive('C', RamDisk, "", "tmpfs"), drive('D', Network, "", "gpfs"),
                           drive('E', Network, "", "nfs4"), drive('F', Fixed, "local", "xfs"),
                           drive('G', Network, "", "lustre"), drive('H', Network, "", "nfs"),
                           drive('I', Network, "", "beegfs")}},
        // A privileged container in Docker Desktop's VM: the Mac's folders
        // hang on a RAM disk made only to hold them.
        Machine{.name = "docker_desktop_vm",
                .mountinfo =
                    "1 0 0:100 / / rw - overlay overlay rw\n"
                    "2 1 0:101 / /proc rw - proc proc rw\n"
                    "3 1 0:102 / /dev rw - tmpfs tmpfs rw\n"
                    "4 1 0:103 / /sys ro - sysfs sysfs ro\n"
                    "5 1 0:104 / /host_mnt rw - tmpfs tmpfs rw\n"
                    "6 5 0:105 / /host_mnt/Users rw - fakeowner /run/host_virtiofs/Users rw\n"
                    "7 5 0:106 / /host_mnt/private rw - fakeowner /run/host_virtiofs/private rw\n"
                    "8 5 0:107 / /host_mnt/var/folders rw - fakeowner "
                    "/run/host_virtiofs/var/folders rw\n",
                .drives = {drive('C', Fixed, "", "overlay"), drive('D', Network, "", "fakeowner"),
                           drive('E', Network, "", "fakeowner"),
                           drive('F', Network, "", "fakeowner")}}),
    testing::RowName());

// Many FUSE mounts of a user, whose server names the type it likes.
std::string user_fuse_pools(int count) {
    // Builds count user FUSE mount lines, each of type fuse.mergerfs at a "pool" folder under one
    // user's home, with options naming user_id=1000. With i = 0 the line has id 200, device 0:200
    // and the folder "pool200".
    std::string lines;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(200 + i);
        lines += id + " 1 0:" + id + " / /home/eve/pool" + id +
                 " rw - fuse.mergerfs pool rw,user_id=1000,group_id=1000\n";
    }
    // Each line ends in '\n', so it can follow the row's "/tmp" line directly.
    return lines;
}

// Machines whose drives follow from facts the machine gives: the root's
// layers, a live system's boot medium, udev's records, a container's view of
// its host, names a user chose.
INSTANTIATE_TEST_SUITE_P(
    Principles, RealMachines,
    ::testing::Values(
        // A router: the root is an overlay of the firmware's read-only image
        // (at /rom) and a flash partition (at /overlay), which are C:'s own.
        Machine{
            .name = "router_with_an_overlay_root_and_an_sd_card",
            .devices = {{.name = "mtdblock5", .number = "31:5", .recorded = false},
                        {.name = "mmcblk0p1",
                         .number = "179:1",
                         .disk = "mmcblk0",
                         .mmc_type = "SD",
                         .recorded = false}},
            .mountinfo = "15 1 31:2 / /rom ro,noatime - squashfs /dev/root ro,errors=continue\n"
                         "16 1 0:4 / /proc rw,nosuid,nodev,noexec,noatime - proc proc rw\n"
                         "17 1 0:15 / /sys rw,nosuid,nodev,noexec,noatime - sysfs sysfs rw\n"
                         "18 1 0:16 / /tmp rw,nosuid,nodev,noatime - tmpfs tmpfs rw\n"
                         "19 1 31:5 / /overlay rw,noatime - jffs2 /dev/mtdblock5 rw\n"
                         "20 1 0:17 / / rw,noatime - overlay overlayfs:/overlay "
                         "rw,lowerdir=/,upperdir=/overlay/upper,workdir=/overlay/work\n"
                         "21 20 0:5 / /dev rw,nosuid,noexec,noatime - tmpfs tmpfs rw,size=512k\n"
                         "22 21 0:18 / /dev/pts rw - devpts devpts rw,mode=600\n"
                         "23 17 0:6 / /sys/kernel/debug rw - debugfs debugfs rw\n"
                         "24 17 0:19 / /sys/fs/bpf rw - bpf bpffs rw\n"
                         "25 20 179:1 / /mnt/mmcblk0p1 rw,relatime - vfat /dev/mmcblk0p1 rw\n",
            .drives = {drive('C', Fixed, "", "overlay"), drive('D', Removable, "", "vfat"),
                       drive('E', RamDisk, "", "tmpfs")}},
        // Ubuntu from a live USB stick: the stick holds the image, and the
        // root is an overlay of it over a RAM upper layer the table cannot
        // show (its options name folders of the boot's own namespace).
        Machine{
            .name = "casper_live_usb",
            .devices = {{.name = "sdb1",
                         .number = "8:17",
                         .disk = "sdb",
                         .removable = true,
                         .label = "Ubuntu\\x2020.04.6\\x20LTS\\x20amd64",
                         .uuid = "2023-03-14-14-51-07-00",
                         .bus = "usb",
                         .fs_type = "iso9660"},
                        {.name = "loop0",
                         .number = "7:0",
                         .backing_file = "/cdrom/casper/filesystem.squashfs"},
                        {.name = "loop1",
                         .number = "7:1",
                         .backing_file = "/var/lib/snapd/snaps/core20_1828.snap"}},
            .mountinfo = "1 0 0:25 / / rw,noatime - overlay /cow "
                         "rw,lowerdir=//filesystem.squashfs,upperdir=/cow/upper,workdir=/cow/work\n"
                         "22 1 0:20 / /sys rw - sysfs sysfs rw\n"
                         "23 1 0:21 / /proc rw - proc proc rw\n"
                         "24 1 0:5 / /dev rw - devtmpfs udev rw\n"
                         "25 24 0:22 / /dev/pts rw - devpts devpts rw\n"
                         "26 1 0:23 / /run rw - tmpfs tmpfs rw\n"
                         "27 1 8:17 / /cdrom ro,noatime - iso9660 /dev/sdb1 ro,nojoliet\n"
                         "28 1 7:0 / /rofs ro,noatime - squashfs /dev/loop0 ro\n"
                         "29 1 7:1 / /snap/core20/1828 ro,nodev - squashfs /dev/loop1 ro\n"
                         "30 26 0:44 / /run/user/999 rw - tmpfs tmpfs rw\n"
                         "31 1 0:45 / /tmp rw,nosuid,nodev - tmpfs tmpfs rw\n",
            .drives = {drive('C', Fixed, "", "overlay"),
                       drive('D', Removable, "Ubuntu 20.04.6 LTS amd64", "iso9660", 0x20230314),
                       drive('E', RamDisk, "", "tmpfs")}},
        // Debian from a live DVD: the disc, its image and the RAM upper layer
        // are mounted under /run/live and seen again under /usr/lib/live. The
        // disc is one drive, at its first place; the layers are C:'s.
        Machine{
            .name = "live_boot_dvd",
            .devices = {{.name = "sr0",
                         .number = "11:0",
                         .removable = true,
                         .label = "d-live\\x2012.4.0\\x20gn\\x20amd64",
                         .uuid = "2023-12-10-10-11-22-00",
                         .bus = "ata",
                         .fs_type = "iso9660"},
                        {.name = "loop0",
                         .number = "7:0",
                         .backing_file = "/run/live/medium/live/filesystem.squashfs"},
                        {.name = "sda2",
                         .number = "8:2",
                         .disk = "sda",
                         .label = "Windows",
                         .uuid = "6A1C4F2D1C4EF51B",
                         .fs_type = "ntfs"}},
            .mountinfo = "1 0 0:28 / / rw,noatime - overlay overlay "
                         "rw,lowerdir=/run/live/rootfs/filesystem.squashfs/,"
                         "upperdir=/run/live/overlay/rw,workdir=/run/live/overlay/work\n"
                         "22 1 0:20 / /sys rw - sysfs sysfs rw\n"
                         "23 1 0:21 / /proc rw - proc proc rw\n"
                         "24 1 0:5 / /dev rw - devtmpfs udev rw\n"
                         "25 24 0:22 / /dev/pts rw - devpts devpts rw\n"
                         "26 1 0:24 / /run rw - tmpfs tmpfs rw\n"
                         "27 26 11:0 / /run/live/medium ro,noatime - iso9660 /dev/sr0 ro\n"
                         "28 26 7:0 / /run/live/rootfs/filesystem.squashfs ro,noatime - squashfs "
                         "/dev/loop0 ro\n"
                         "29 26 0:27 / /run/live/overlay rw,noatime - tmpfs tmpfs rw\n"
                         "30 1 11:0 / /usr/lib/live/mount/medium ro,noatime - iso9660 /dev/sr0 ro\n"
                         "31 1 7:0 / /usr/lib/live/mount/rootfs/filesystem.squashfs ro,noatime - "
                         "squashfs /dev/loop0 ro\n"
                         "32 1 0:27 / /usr/lib/live/mount/overlay rw,noatime - tmpfs tmpfs rw\n"
                         "33 24 0:29 / /dev/shm rw - tmpfs tmpfs rw\n"
                         "34 26 0:30 / /run/lock rw - tmpfs tmpfs rw\n"
                         "35 26 0:40 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                         "36 1 8:2 / /media/user/Windows rw - ntfs3 /dev/sda2 rw\n",
            .drives = {drive('C', Fixed, "", "overlay"),
                       drive('D', Fixed, "Windows", "ntfs3", 0x1C4EF51B),
                       drive('E', CdRom, "d-live 12.4.0 gn amd64", "iso9660", 0x20231210)}},
        // antiX or MX from a stick: medium, image and RAM layer hang on a RAM
        // disk at /live, and the layers are named in the root's options.
        Machine{.name = "antix_live_usb",
                .devices = {{.name = "sdb1",
                             .number = "8:17",
                             .disk = "sdb",
                             .removable = true,
                             .label = "ANTIX-LIVE",
                             .uuid = "0C5A-31E2",
                             .bus = "usb",
                             .fs_type = "vfat"},
                            {.name = "loop0",
                             .number = "7:0",
                             .backing_file = "/live/boot-dev/antiX/linuxfs"}},
                .mountinfo = "1 0 0:30 / / rw,relatime - overlay overlay "
                             "rw,lowerdir=/live/linux,upperdir=/live/aufs-ram/upper,"
                             "workdir=/live/aufs-ram/work\n"
                             "20 1 0:21 / /proc rw - proc proc rw\n"
                             "21 1 0:20 / /sys rw - sysfs sysfs rw\n"
                             "22 1 0:5 / /dev rw - devtmpfs udev rw\n"
                             "23 1 0:26 / /live rw - tmpfs tmpfs rw\n"
                             "24 23 8:17 / /live/boot-dev ro - vfat /dev/sdb1 ro\n"
                             "25 23 7:0 / /live/linux ro - squashfs /dev/loop0 ro\n"
                             "26 23 0:27 / /live/aufs-ram rw - tmpfs tmpfs rw\n"
                             "27 1 0:28 / /run rw - tmpfs tmpfs rw\n",
                .drives = {drive('C', Fixed, "", "overlay"),
                           drive('D', Removable, "ANTIX-LIVE", "vfat", 0x0C5A31E2)}},
        // Ubuntu of 2010: runtime state in RAM disks at /var/run, /var/lock
        // and /lib/init/rw, and udev's links without its records.
        Machine{.name = "old_ubuntu_with_var_lock",
                .devices = {{.name = "sda1",
                             .number = "8:1",
                             .disk = "sda",
                             .uuid = "0f4b1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d",
                             .recorded = false},
                            {.name = "sda5", .number = "8:5", .disk = "sda", .recorded = false},
                            {.name = "sdb1",
                             .number = "8:17",
                             .disk = "sdb",
                             .removable = true,
                             .label = "KINGSTON",
                             .uuid = "4A21-9F0E",
                             .recorded = false}},
                .mountinfo = "15 1 8:1 / / rw,relatime - ext4 /dev/disk/by-uuid/"
                             "0f4b1c2d-3e4f-4a5b-8c6d-7e8f9a0b1c2d rw,errors=remount-ro\n"
                             "16 15 0:3 / /proc rw - proc none rw\n"
                             "17 15 0:0 / /sys rw - sysfs none rw\n"
                             "18 15 0:5 / /dev rw - devtmpfs none rw\n"
                             "19 18 0:10 / /dev/pts rw - devpts none rw\n"
                             "20 18 0:15 / /dev/shm rw - tmpfs none rw\n"
                             "21 15 0:16 / /var/run rw,nosuid - tmpfs none rw,mode=755\n"
                             "22 15 0:17 / /var/lock rw,nosuid,nodev,noexec - tmpfs none rw\n"
                             "23 15 0:18 / /lib/init/rw rw,nosuid - tmpfs none rw,mode=755\n"
                             "24 17 0:19 / /sys/fs/fuse/connections rw - fusectl none rw\n"
                             "25 15 8:5 / /home rw - ext4 /dev/sda5 rw\n"
                             "26 15 8:17 / /media/KINGSTON rw,nosuid,nodev - vfat /dev/sdb1 rw\n",
                .drives = {drive('C', Fixed, "", "ext4", 0x0F4B1C2D), drive('D', Fixed, "", "ext4"),
                           drive('E', Removable, "KINGSTON", "vfat", 0x4A219F0E)}},
        // Two backup disks of one model, formatted alike: udev keeps one
        // link for their label, but a record for each.
        Machine{.name = "two_disks_with_one_label",
                .devices = {{.name = "sda1", .number = "8:1", .disk = "sda", .label = "system"},
                            {.name = "sdb1",
                             .number = "8:17",
                             .disk = "sdb",
                             .label = "Backup",
                             .uuid = "11111111-aaaa-4bbb-8ccc-000000000001"},
                            {.name = "sdc1",
                             .number = "8:33",
                             .disk = "sdc",
                             .label = "Backup",
                             .uuid = "22222222-aaaa-4bbb-8ccc-000000000002"}},
                .mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "2 1 8:17 / /mnt/backup1 rw - ext4 /dev/sdb1 rw\n"
                             "3 1 8:33 / /mnt/backup2 rw - ext4 /dev/sdc1 rw\n",
                .drives = {drive('C', Fixed, "system", "ext4"),
                           drive('D', Fixed, "Backup", "ext4", 0x11111111),
                           drive('E', Fixed, "Backup", "ext4", 0x22222222)}},
        // A monitoring container with its host's runtime folder (and the
        // namespaces in it), the host's kernel modules and a socket bound in,
        // beside its own data volume.
        Machine{.name = "container_seeing_its_hosts_folders",
                .devices = {{.name = "sda1", .number = "8:1", .disk = "sda"},
                            {.name = "sdb1", .number = "8:17", .disk = "sdb"}},
                .files = {"etc/resolv.conf", "var/run/docker.sock"},
                .mountinfo =
                    "600 550 0:120 / / rw - overlay overlay "
                    "rw,lowerdir=/var/lib/docker/overlay2/l/A:/var/lib/docker/overlay2/l/B,"
                    "upperdir=/var/lib/docker/overlay2/x/diff,"
                    "workdir=/var/lib/docker/overlay2/x/work\n"
                    "601 600 0:123 / /proc rw - proc proc rw\n"
                    "602 600 0:124 / /dev rw - tmpfs tmpfs rw\n"
                    "603 602 0:125 / /dev/pts rw - devpts devpts rw\n"
                    "604 600 0:126 / /sys ro - sysfs sysfs ro\n"
                    "605 604 0:127 / /sys/fs/cgroup ro - cgroup2 cgroup ro\n"
                    "606 600 0:25 / /host/run rw,nosuid,nodev - tmpfs tmpfs rw,mode=755\n"
                    "607 606 0:4 net:[4026532598] /host/run/netns/cni-1234 rw - nsfs nsfs rw\n"
                    "608 606 0:4 net:[4026532700] /host/run/docker/netns/abc rw - nsfs nsfs rw\n"
                    "609 600 8:1 /lib/modules /lib/modules ro,relatime - ext4 /dev/sda1 rw\n"
                    "610 600 8:1 /var/lib/docker/containers/c/resolv.conf /etc/resolv.conf rw - "
                    "ext4 /dev/sda1 rw\n"
                    "611 600 0:25 /docker.sock /var/run/docker.sock rw - tmpfs tmpfs rw\n"
                    "612 600 8:17 /srv/metrics /data rw - xfs /dev/sdb1 rw\n",
                .drives = {drive('C', Fixed, "", "overlay"), drive('D', Fixed, "", "xfs")}},
        // An image-based desktop on btrfs: the root is a composefs view of a
        // deployment on the physical root at /sysroot, whose subvolumes are
        // also /var and the users' folders. Two data disks of the user's.
        Machine{.name = "image_based_desktop",
                .devices = {{.name = "vda3",
                             .number = "252:3",
                             .disk = "vda",
                             .label = "fedora",
                             .uuid = "9e4f6c1a-7b2d-4c3e-8f5a-1b2c3d4e5f60",
                             .fs_type = "btrfs"},
                            {.name = "vda2", .number = "252:2", .disk = "vda", .label = "boot"},
                            {.name = "vdb1",
                             .number = "252:17",
                             .disk = "vdb",
                             .label = "games",
                             .uuid = "c0ffee00-1111-4222-8333-444455556666"},
                            {.name = "sdc1",
                             .number = "8:33",
                             .disk = "sdc",
                             .removable = true,
                             .label = "PHOTOS",
                             .uuid = "5E3A-1B7C",
                             .bus = "usb",
                             .fs_type = "exfat"}},
                .mountinfo =
                    "1 0 0:33 / / ro,relatime - overlay composefs "
                    "ro,lowerdir=/run/ostree/.private/cfsroot-lower::/sysroot/ostree/repo/objects,"
                    "redirect_dir=on,metacopy=on\n"
                    "60 1 0:35 /root /sysroot ro,relatime - btrfs /dev/vda3 rw,subvol=/root\n"
                    "61 1 0:35 /root/ostree/deploy/fedora/var /var rw,relatime - btrfs /dev/vda3 "
                    "rw,subvol=/root\n"
                    "62 61 0:35 /home /var/home rw,relatime - btrfs /dev/vda3 rw,subvol=/home\n"
                    "63 1 0:36 / /etc rw - overlay overlay rw,lowerdir=/usr/etc\n"
                    "64 1 252:2 / /boot rw - ext4 /dev/vda2 rw\n"
                    "65 1 0:40 / /tmp rw - tmpfs tmpfs rw\n"
                    "66 1 0:21 / /proc rw - proc proc rw\n"
                    "67 1 0:26 / /run rw - tmpfs tmpfs rw\n"
                    "68 61 252:17 / /var/mnt/games rw - ext4 /dev/vdb1 rw\n"
                    "69 67 8:33 / /run/media/alice/PHOTOS rw,nosuid - exfat /dev/sdc1 rw\n",
                .drives = {drive('C', Fixed, "", "overlay"),
                           drive('D', Removable, "PHOTOS", "exfat", 0x5E3A1B7C),
                           drive('E', RamDisk, "", "tmpfs"),
                           drive('F', Fixed, "games", "ext4", 0xC0FFEE00)}},
        // Names a user chose: a stick labelled ".backup" where the desktop
        // mounts it, a share at a hidden folder, a disk in a hidden folder of
        // a home; a boot splash's hidden RAM disk stays scratch.
        Machine{
            .name = "hidden_names_a_user_chose",
            .devices = {{.name = "sda1", .number = "8:1", .disk = "sda"},
                        {.name = "sda3", .number = "8:3", .disk = "sda", .label = "steam"},
                        {.name = "sdb1",
                         .number = "8:17",
                         .disk = "sdb",
                         .removable = true,
                         .label = ".backup",
                         .bus = "usb",
                         .fs_type = "vfat"}},
            .mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                         "2 1 0:26 / /run rw - tmpfs tmpfs rw\n"
                         "3 2 8:17 / /run/media/eve/.backup rw - vfat /dev/sdb1 rw\n"
                         "4 1 0:50 / /mnt/.nas rw - nfs4 nas:/export rw\n"
                         "5 1 8:3 / /home/eve/.steam rw - ext4 /dev/sda3 rw\n"
                         "6 1 0:51 / /mnt/.psplash rw - tmpfs tmpfs rw\n",
            .drives = {drive('C', Fixed, "", "ext4"), drive('D', Fixed, "steam", "ext4"),
                       drive('E', Network, "", "nfs4"), drive('F', Removable, ".backup", "vfat")}},
        // 25 FUSE mounts of a user whose server claims a pool of disks: when
        // letters run out, the kernel's own file systems keep theirs.
        Machine{.name = "a_users_fuse_mounts_come_last",
                .devices = {{.name = "sda1", .number = "8:1", .disk = "sda"},
                            {.name = "sdb1", .number = "8:17", .disk = "sdb", .label = "data"}},
                .mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "2 1 8:17 / /srv/data rw - ext4 /dev/sdb1 rw\n"
                             "3 1 0:60 / /tmp rw - tmpfs tmpfs rw\n" +
                             user_fuse_pools(25),
                .drives =
                    []() {
                        // The expected list is built in code because 21 look-alike entries would
                        // be long to spell out. The root's ext4 comes first at C.
                        std::vector<ShownDrive> drives = {drive('C', Fixed, "", "ext4")};
                        // Only 21 of the 25 pools are expected. Letters C to Z are 24; the root,
                        // the data disk and the RAM disk take three, leaving 21.
                        for (int i = 0; i < 21; ++i) {
                            // 'D' + i runs from 'D' at i = 0 to 'X' at i = 20. The cast keeps the
                            // char type drive() is called with elsewhere.
                            drives.push_back(
                                drive(static_cast<char>('D' + i), Fixed, "", "fuse.mergerfs"));
                        }
                        // The data disk and /tmp come before the pools in the table, yet they
                        // expect the last two letters, Y and Z. They keep a letter, while four of
                        // the user's pools go without one.
                        drives.push_back(drive('Y', Fixed, "data", "ext4"));
                        drives.push_back(drive('Z', RamDisk, "", "tmpfs"));
                        // The lambda is called at once, so the field holds the built vector and
                        // not a function.
                        return drives;
                    }()}),
    testing::RowName());

// Each test gets its own fake tree. Tests add devices, files and a table to it before building a
// platform over its root.
class LinuxPlatform : public ::testing::Test {
  protected:
    FakeSystem system_;
};

// Covers three things: labels with control text, a mount table with a malformed line, and the
// flags reported for each file system.
TEST_F(LinuxPlatform, HostileLabelsAndTheFlagsEachFileSystemVouchesFor) {
    // The root device carries ROOT_UUID, so C: is expected with serial 0x1B4E28BA.
    system_.add(
        {.name = "sda1", .number = "8:1", .disk = "sda", .label = "System", .uuid = ROOT_UUID});
    // The label holds escaped control and format characters between the letters. Each one is
    // expected to come out as a single U+FFFD while the plain text around it is kept, so nothing a
    // terminal would act on reaches the caller.
    system_.add({.name = "sdb1",
                 .number = "8:17",
                 .disk = "sdb",
                 .removable = true,
                 .label = "E\\x1b[2J\\x0aS\\xe2\\x80\\xaeab"});
    // sr0 is given no disk, label or removable flag, yet the expected drive E: is typed CdRom.
    system_.add({.name = "sr0", .number = "11:0"});
    // The broken line sits between valid ones, and the ids skip 3. The expectations need both
    // lines after it, so a bad line is passed over rather than ending the table.
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "this line is broken\n"
        "2 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
        "4 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n");
    // Only "/media/cdrom" answers with ST_RDONLY; the other two answer writable.
    const auto platform =
        make_mounts_platform(system_.root(), answering(system_.root(), {}, {"/media/cdrom"}));
    // D:'s mount point unescapes to "USB Stick", but its label comes from the device record. It
    // has no serial because sdb1 was given no uuid. E: has neither a label nor a serial.
    EXPECT_EQ(shown_drives(*platform),
              (std::vector<ShownDrive>{drive('C', Fixed, "System", "ext4", 0x1B4E28BA),
                                       drive('D', Removable, "E\uFFFD[2J\uFFFDS\uFFFDab", "vfat"),
                                       drive('E', CdRom, "", "iso9660")}));
    // What each file system can vouch for, and the read-only volume.
    const auto again =
        make_mounts_platform(system_.root(), answering(system_.root(), {}, {"/media/cdrom"}));
    // Flags are collected in the walk's order, which the expectation below takes as C, D, E.
    std::vector<std::uint32_t> flags;
    for (const DriveRecord& record : testing::walked_records(*again)) {
        // Every walked record must carry volume facts. ASSERT stops the test at the first one that
        // does not, before its fields are read.
        ASSERT_TRUE(record.volume);
        // The 255 comes straight from answering's f_namemax.
        EXPECT_EQ(record.volume->max_component_length, 255u);
        flags.push_back(record.volume->flags);
    }
    using namespace fs_flag;
    // ext4 is expected to report case-sensitive, case-preserved and sparse files, and vfat
    // case-preserved with Unicode names. The iso9660 volume reports only READ_ONLY_VOLUME,
    // matching the ST_RDONLY its statvfs answer set.
    EXPECT_EQ(flags,
              (std::vector<std::uint32_t>{CASE_SENSITIVE | CASE_PRESERVED | SPARSE_FILES,
                                          CASE_PRESERVED | UNICODE_NAMES, READ_ONLY_VOLUME}));
}

// Each file system here has an anonymous device number, 0:40 to 0:45, that matches no device. The
// expected labels show that the source text is read instead.
TEST_F(LinuxPlatform, AnonymousDevicesAreFoundByTheirSourcesName) {
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    // The device-mapper name "home" is what a source of "/dev/mapper/home" must match for D: to
    // read "Home".
    system_.add({.name = "dm-0", .number = "253:0", .dm_name = "home", .label = "Home"});
    // Its label "Pool" is what "/dev/disk/by-label/Pool" must match.
    system_.add({.name = "sdb1", .number = "8:17", .disk = "sdb", .label = "Pool"});
    system_.add({.name = "sdc1", .number = "8:33", .disk = "sdc", .label = "Media"});
    // Each source ending in "../sda1" points at the "System" device as text. The expected F, G and
    // H carry no label, so such paths resolve to nothing. The order differs from the table's:
    // Pool's mount is third but is expected at I, after the three unresolved ones.
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /home rw - btrfs /dev/mapper/home rw\n"
        "3 1 0:41 / /pool rw - btrfs /dev/disk/by-label/Pool rw\n"
        "4 1 0:42 / /media rw - btrfs /dev/sdc1 rw\n"
        // Sources that are no plain name find nothing, and are never followed.
        "5 1 0:43 / /odd1 rw - btrfs /dev/../sys/class/block/sda1 rw\n"
        "6 1 0:44 / /odd2 rw - btrfs /dev/mapper/../../sda1 rw\n"
        "7 1 0:45 / /odd3 rw - btrfs /dev/disk/by-label/../../sda1 rw\n");
    // Everything answers, so all seven drives are ready.
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(shown_drives(*platform),
              (std::vector<ShownDrive>{
                  drive('C', Fixed, "System", "ext4"), drive('D', Fixed, "Home", "btrfs"),
                  drive('E', Fixed, "Media", "btrfs"), drive('F', Fixed, "", "btrfs"),
                  drive('G', Fixed, "", "btrfs"), drive('H', Fixed, "", "btrfs"),
                  drive('I', Fixed, "Pool", "btrfs")}));
}

// No devices are added, so every drive here has an empty label. "\040(deleted)" unescapes to "
// (deleted)", the suffix Linux adds to a mount point whose folder was removed.
TEST_F(LinuxPlatform, DeletedMountPointsAreGoneOnlyWhenTheyDoNotAnswer) {
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:17 / /gone\\040(deleted) rw - ext4 /dev/sdb1 rw\n"
        "3 1 8:33 / /kept\\040(deleted) rw - ext4 /dev/sdc1 rw\n");
    // The dead set holds "/gone (deleted)" in its unescaped form. That is the form the platform's
    // statvfs path must take for this point to fail.
    const auto platform =
        make_mounts_platform(system_.root(), answering(system_.root(), {"/gone (deleted)"}));
    // The failing point keeps its letter D as a not-ready drive of type Invalid. The one that
    // still answers, despite the same suffix, stays an ordinary ext4 drive at E.
    EXPECT_EQ(shown_drives(*platform),
              (std::vector<ShownDrive>{drive('C', Fixed, "", "ext4"), not_ready('D', Invalid),
                                       drive('E', Fixed, "", "ext4")}));
}

// No mount_table call is made, so the tree has no mountinfo. The lines use the older form: source,
// point, type, options and two numbers.
TEST_F(LinuxPlatform, WithoutMountinfoProcMountsThenTheRootAloneStandIn) {
    system_.write("proc/mounts",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "server:/export /net nfs4 rw 0 0\n");
    // From this table the proc mount is dropped and the nfs4 share is typed Network.
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(shown_drives(*platform), (std::vector<ShownDrive>{drive('C', Fixed, "", "ext4"),
                                                                drive('D', Network, "", "nfs4")}));
    // With neither table left, the next platform has nothing to read.
    fs::remove(system_.root() / "proc/mounts");
    const auto bare = make_mounts_platform(system_.root(), answering(system_.root()));
    // C: still appears, with an empty file system name, so a caller always has the root.
    EXPECT_EQ(shown_drives(*bare), (std::vector<ShownDrive>{drive('C', Fixed, "", "")}));
}

// Here the table file exists but holds nothing, and the expected result is the same lone root as
// with no table at all.
TEST_F(LinuxPlatform, AnEmptyMountTableStillHasTheRoot) {
    system_.write("proc/self/mountinfo", "");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(shown_drives(*platform), (std::vector<ShownDrive>{drive('C', Fixed, "", "")}));
}

// A tmpfs lives in memory whatever its source text says.
TEST_F(LinuxPlatform, TheSourceTextNamesNoDeviceOfATmpfs) {
    // An HPC login node's /tmp, whose source text names a disk partition.
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    // Labelled "scratch" so a wrong match would show up in the expected label.
    system_.add({.name = "sda4", .number = "8:4", .disk = "sda", .label = "scratch"});
    // The tmpfs's source names sda4, but the expectation is a RamDisk with no label. The source of
    // a tmpfs is not used to find a device.
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /tmp rw - tmpfs /dev/sda4 rw\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(shown_drives(*platform), (std::vector<ShownDrive>{drive('C', Fixed, "System", "ext4"),
                                                                drive('D', RamDisk, "", "tmpfs")}));
}

// Neither hung mount may delay the drives that answer at once.
TEST_F(LinuxPlatform, AHungFuseMountThatNamesADiskHoldsUpNoOtherDrive) {
    // FUSE servers choose their source text, and fuseblk sits on a loop device:
    // neither may share the lane of the volumes that cannot hang.
    system_.add({.name = "loop0", .number = "7:0"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /a/hung rw - fuse.x /dev/vda rw\n"
        "3 1 7:0 / /b/hung rw - fuseblk /dev/loop0 rw\n"
        "4 1 0:41 / /c/ram rw - tmpfs tmpfs rw\n");
    // The base answers are kept for every point that does not hang.
    const VolumeStat answered = answering(system_.root());
    const std::string hung = system_.root().string();
    // Any point ending in "/hung" blocks its caller for a day. The test finishes only if the
    // platform stops waiting at its budget.
    const VolumeStat hangs = [answered, hung](const char* path, struct statvfs* status) {
        // The same prefix cut as answering's, here on a view, so "/tmp/x/a/hung" yields "/a/hung".
        const std::string_view point = std::string_view(path).substr(hung.size());
        if (point.ends_with("/hung")) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
        return answered(path, status);
    };
    // 400 ms is the budget the platform gets for statvfs answers.
    const auto platform =
        make_mounts_platform(system_.root(), hangs, std::chrono::milliseconds(400));
    // Both hung mounts come out not ready: the fuse.x one as Unknown and the fuseblk one as Fixed.
    // The tmpfs at F is still read in full, which it could not be if a hung call had held it up.
    EXPECT_EQ(shown_drives(*platform),
              (std::vector<ShownDrive>{drive('C', Fixed, "", "ext4"), not_ready('D', Unknown),
                                       not_ready('E', Fixed), drive('F', RamDisk, "", "tmpfs")}));
}

TEST_F(LinuxPlatform, AndroidsEnvironmentConfirmsAPhoneButHidesNothingOnADesktop) {
    // A phone whose system is the root, from a device-mapper node, and no
    // storage view: its user data partition, one of Android's block devices,
    // is its own only when the environment Android gives every process says
    // so. A desktop's disks at the same places stay drives, whatever the
    // environment says.
    system_.add({.name = "dm-4", .number = "253:4"});
    system_.add({.name = "dm-9", .number = "253:9"});
    // The phone's root is a read-only ext4 from a mapper node with source "/dev/root", and its
    // user data is f2fs at /data.
    const std::string phone =
        "1 0 253:4 / / ro - ext4 /dev/root ro\n"
        "2 1 253:9 / /data rw - f2fs /dev/block/dm-9 rw\n";
    // The desktop starts from an ordinary root and gains one ext4 disk at each phone-like place
    // below.
    std::string desktop = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // The places where a desktop's disks must stay drives, whatever ANDROID_ROOT says.
    const std::vector<std::string> places = {"/cache", "/data", "/metadata", "/product", "/system"};
    std::vector<ShownDrive> desktop_drives = {drive('C', Fixed, "", "ext4")};
    // With i = 0 this appends "2 1 8:17 / /cache rw - ext4 /dev/sdb17 rw" and expects drive D.
    // With i = 4 it appends id 6, device 8:21 at "/system", and expects drive H.
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string minor = std::to_string(17 + i);
        desktop += std::to_string(2 + i) + " 1 8:" + minor + " / " + places[i] +
                   " rw - ext4 /dev/sdb" + minor + " rw\n";
        desktop_drives.push_back(drive(static_cast<char>('D' + i), Fixed, "", "ext4"));
    }
    // Shared by the three phone cases, which differ only in the environment.
    const ShownDrive root = drive('C', Fixed, "", "ext4");
    const ShownDrive data = drive('D', Fixed, "", "f2fs");
    // Four cases. With the variable unset or empty, the phone shows both drives. With "/system"
    // the phone's /data is hidden, while the desktop with "/system" keeps all six drives.
    for (const auto& [android_root, mountinfo, drives] :
         std::vector<std::tuple<std::optional<std::string>, std::string, std::vector<ShownDrive>>>{
             {std::nullopt, phone, {root, data}},
             {"", phone, {root, data}},
             {"/system", phone, {root}},
             {"/system", desktop, desktop_drives}}) {
        // The std::nullopt case is the one a failure message shows as "(unset)". The environment
        // object lives for one iteration, so each case sees only its own value.
        const testing::ScopedEnvironment environment("ANDROID_ROOT", android_root);
        // The earlier case's table file is removed before this case's table is written.
        std::filesystem::remove(system_.root() / "proc/self/mountinfo");
        system_.mount_table(mountinfo);
        // The platform is built after the environment is set, inside each iteration.
        const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
        // The streamed value names the failing case in the message.
        EXPECT_EQ(shown_drives(*platform), drives) << android_root.value_or("(unset)");
    }
}

// Five dead shares must be waited for together, within one budget.
TEST_F(LinuxPlatform, DeadSharesShareOneWait) {
    std::string mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    // With i = 0 this appends "10 1 0:50 / /net/share0 rw - nfs4 server0:/export rw"; i = 4 gives
    // id 14, device 0:54 and server4.
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        mountinfo += std::to_string(10 + i) + " 1 0:5" + n + " / /net/share" + n +
                     " rw - nfs4 server" + n + ":/export rw\n";
    }
    system_.mount_table(mountinfo);
    const VolumeStat answered = answering(system_.root());
    // Every share's statvfs path starts with this, so all five hang and the root does not.
    const std::string shares = system_.root().string() + "/net/";
    const VolumeStat never_on_shares = [answered, shares](const char* path,
                                                          struct statvfs* status) {
        if (std::string_view(path).starts_with(shares)) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
        return answered(path, status);
    };
    // Shared by the platform and the timing check below.
    constexpr auto BUDGET = std::chrono::milliseconds(400);
    const auto platform = make_mounts_platform(system_.root(), never_on_shares, BUDGET);
    // Only shown_drives is timed, since the statvfs calls are expected to run while the drives are
    // read.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<ShownDrive> shown = shown_drives(*platform);
    const auto spent = std::chrono::steady_clock::now() - start;
    // All five keep letters D to H as not-ready drives. Their type, Network, still comes from the
    // nfs4 entries in the table.
    EXPECT_EQ(shown,
              (std::vector<ShownDrive>{drive('C', Fixed, "", "ext4"), not_ready('D', Network),
                                       not_ready('E', Network), not_ready('F', Network),
                                       not_ready('G', Network), not_ready('H', Network)}));
    // One budget for all five, not one each.
    EXPECT_LT(spent, 3 * BUDGET);
}

// An answer that arrives after the budget must not count, even when it is read later.
TEST_F(LinuxPlatform, NothingAnsweredPastTheDeadlineCounts) {
    // Two shares answer in their own time; the run is held up writing (a full
    // pipe, a terminal stopped with Ctrl+S) until the deadline is long past.
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:50 / /net/quick rw - nfs4 a:/x rw\n"
        "3 1 0:51 / /net/slow rw - nfs4 b:/x rw\n");
    const VolumeStat answered = answering(system_.root());
    // The full path under the tree, compared directly in the callable below.
    const std::string slow = system_.root().string() + "/net/slow";
    // Only the slow share is delayed. The quick share and the root answer at once.
    const VolumeStat late = [answered, slow](const char* path, struct statvfs* status) {
        // A const char* compared with a std::string uses std::string's operator==, so this
        // compares text, not pointers.
        if (path == slow) {
            // 700 ms is past the 400 ms budget but well before the 1000 ms sleep below.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return answered(path, status);
    };
    const auto platform =
        make_mounts_platform(system_.root(), late, std::chrono::milliseconds(400));
    // 0b11100 sets bits 2, 3 and 4, where bit 0 is A:, so exactly C:, D: and E: exist. E: has its
    // letter even though its answer is still on the way.
    ASSERT_EQ(platform->GetLogicalDrives(), 0b11100u);
    // By the time the volumes are queried, the slow answer has long arrived. A late answer that
    // counted would make E: succeed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // 261 units hold any name the platform returns here plus its terminating NUL.
    char16_t name[261] = {};
    char16_t file_system[261] = {};
    std::uint32_t serial = 0, length = 0, flags = 0;
    // GetVolumeInformationW returns nonzero on success, so this yields true when the drive's facts
    // are given.
    const auto asked = [&](const char16_t* root) {
        return platform->GetVolumeInformationW(root, name, 261, &serial, &length, &flags,
                                               file_system, 261) != 0;
    };
    EXPECT_TRUE(asked(u"C:\\"));
    EXPECT_TRUE(asked(u"D:\\"));   // answered in time, read late
    EXPECT_FALSE(asked(u"E:\\"));  // answered after the deadline
}

// Names are cut to the caller's buffer, and never in the middle of a surrogate pair.
TEST_F(LinuxPlatform, NamesAreCutToTheBufferWithoutSplittingAPair) {
    std::string label;
    // Each U+1F4BE is four UTF-8 bytes and two UTF-16 units, so 60 of them make 120 units.
    for (int i = 0; i < 60; ++i) {
        label += "\U0001F4BE";  // two UTF-16 units each
    }
    // The label of the only device is made of the 60 pairs.
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = label});
    system_.mount_table("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    char16_t volume_name[261] = {};
    char16_t file_system[261] = {};
    std::uint32_t serial = 0, length = 0, flags = 0;
    // The drives are listed first, as in the deadline test. The returned mask is not checked here.
    platform->GetLogicalDrives();
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", volume_name, 261, &serial, &length, &flags,
                                              file_system, 261),
              0);
    // All 120 units fit in 261 along with the NUL, so nothing is cut.
    EXPECT_EQ(std::u16string(volume_name).size(), 120u);
    EXPECT_EQ(std::u16string(file_system), u"ext4");
    // A buffer of 4 units takes one pair and a NUL; the second pair would not fit whole.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    // The size passed is 4, the buffer's length in units.
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", small, 4, &serial, &length, &flags,
                                              file_system, 261),
              0);
    // u16string stops at the first NUL, so this shows one whole pair followed by a NUL. The second
    // pair would need 5 units and is dropped whole, not cut in half.
    EXPECT_EQ(std::u16string(small), u"\U0001F4BE");
}

}  // namespace
}  // namespace drivlet
