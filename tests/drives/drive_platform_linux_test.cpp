/*
 * Drives the Linux drive platform end to end over a FakeSystem directory tree: each test writes
 * devices, files and a mount table under system.root(), builds a platform with
 * make_mounts_platform, and swaps statvfs for a VolumeStat lambda. answering is the base
 * VolumeStat, and several tests wrap it so chosen mount points hang or answer late; those tests
 * also pass a time budget to make_mounts_platform. Most tests run the program through run_with and
 * compare its output with rows built by row and padded. The RealMachines cases fix which
 * mount-table entries get a letter on common machines, and in what order. The last tests call
 * GetLogicalDrives and GetVolumeInformationW directly to check the drive bitmask, the deadline and
 * how names are cut to fit a buffer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "app/run.hpp"
#include "drives/drive_platform_linux.hpp"
#include "support/capture.hpp"
#include "support/fake_system.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

namespace fs = std::filesystem;
using testing::FakeDevice;
using testing::FakeSystem;

// statvfs answers for every mount point but the dead ones; read-only ones say so.
VolumeStat answering(const fs::path& root, std::set<std::string> dead = {},
                     std::set<std::string> read_only = {}) {
    // statvfs is called with full paths under the fake root. Cutting the root's length off gives
    // the mount point as the mount table spells it, so a root of /tmp/r and a path of /tmp/r/net/a
    // give /net/a.
    const std::string prefix = root.string();
    // Captures by value so the returned VolumeStat stays valid after this function returns.
    return [prefix, dead, read_only](const char* path, struct statvfs* status) {
        const std::string point = std::string(path).substr(prefix.size());
        // A dead mount point fails the way statvfs does, with -1, and leaves the status untouched.
        if (dead.contains(point)) {
            return -1;
        }
        *status = {};
        // This 255 is the value the verbose output shows as Max Component Length.
        status->f_namemax = 255;
        // ST_RDONLY is what the verbose output reports as Read-Only Volume, as the CD-ROM in the
        // hostile-labels test shows.
        status->f_flag = read_only.contains(point) ? ST_RDONLY : 0;
        return 0;
    };
}

// Runs the program with the given argument list, expects exit status 0 and returns the captured
// text. EXPECT rather than ASSERT, so the text is still returned when the status is wrong.
std::string run_on(DrivePlatform& platform, std::vector<std::string> arguments) {
    testing::CapturedOutput out;
    EXPECT_EQ(run_with(arguments, platform, out.stream), 0);
    return out.text();
}

// Counts characters rather than bytes so the expected rows match the table's padding. UTF-8
// continuation bytes (top bits 10) are skipped. For example, a U+FFFD takes 3 bytes but counts as
// 1. Text already at or past the width is returned unchanged.
std::string padded(std::string text, std::size_t width) {
    const std::size_t characters =
        static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    return characters < width ? text + std::string(width - characters, ' ') : text;
}

// A table row, its cells padded as the table pads them.
std::string row(char letter, const std::string& label, const std::string& type,
                const std::string& file_system, const std::string& serial) {
    // Column widths are 6, 20, 10, 10 and 10, each followed by one space except the last, which
    // ends the line. The drive cell is the letter, a colon and a backslash.
    return padded(std::string(1, letter) + ":\\", 6) + " " + padded(label, 20) + " " +
           padded(type, 10) + " " + padded(file_system, 10) + " " + padded(serial, 10) + "\n";
}

// A drive that did not answer in time keeps its type, but its label, file system and serial are
// placeholders.
std::string not_ready(char letter, const std::string& type) {
    return row(letter, "<Not Ready>", type, "<Unknown>", "<Unknown>");
}

// One kind of machine: its devices, the single files bound over, its mount
// table, and the whole table a user must see.
struct Machine {
    const char* name;
    std::vector<FakeDevice> devices;
    // Paths relative to the fake root, each written as an empty file so single-file bind mounts
    // have a target.
    std::vector<std::string> files;
    // Text in /proc/self/mountinfo format, installed as the fake system's mount table.
    std::string mountinfo;
    // Rows only; the test puts the heading in front.
    std::string table;
};

// Runs LetterTheUsersVolumesOnly once for each Machine listed in the instantiation below.
class RealMachines : public ::testing::TestWithParam<Machine> {};

// Builds the machine's tree, runs with -nc and expects exactly the machine's rows under the table
// heading. Any extra or missing letter fails the case.
TEST_P(RealMachines, LetterTheUsersVolumesOnly) {
    const Machine& machine = GetParam();
    FakeSystem system;
    for (const FakeDevice& device : machine.devices) {
        system.add(device);
    }
    for (const std::string& file : machine.files) {
        system.write(file, "");
    }
    system.mount_table(machine.mountinfo);
    const auto platform = make_mounts_platform(system.root(), answering(system.root()));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}), testing::TABLE_HEADING + machine.table);
}

// Makes count tmpfs mounts under kubelet pod secret folders, each on its own anonymous device.
// Numbering starts at 100, so a count of 2 gives ids 100 and 101. The node case uses 21 of them to
// check that none gets a letter.
std::string kubelet_secrets(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(100 + i);
        lines += id + " 1 0:" + id + " / /var/lib/kubelet/pods/pod" + id +
                 "/volumes/kubernetes.io~secret/token rw - tmpfs tmpfs rw\n";
    }
    return lines;
}

// Shared by the laptop, the node and the hostile-labels test. In the expected rows, its first
// eight hex digits show as the serial 1B4E:28BA.
const std::string ROOT_UUID = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";

// Expected serials are the first eight hex digits of the UUID, in capitals and split by a colon,
// or 0000:0000 when there is none. Letters go only to user volumes. Pseudo file systems, /boot and
// EFI partitions, snaps, AppImages, portal and gvfs FUSE mounts, vmblock, single-file binds,
// container overlays under runtime folders, CSI and secret mounts, nsfs, and docker devicemapper
// volumes get none. Subfolder binds and btrfs subvolumes of one device share one letter, and each
// zfs pool gets one letter named after the pool. The cases also fix each drive's type: 9p, vboxsf,
// virtiofs and vmhgfs shares are Network, SD cards are Removable, and tmpfs /tmp is RAM Disk.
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
                .table = row('C', "ubuntu", "Fixed", "ext4", "1B4E:28BA") +
                         row('D', "home", "Fixed", "ext4", "5F3B:6C2A") +
                         row('E', "USB STICK", "Removable", "vfat", "0A1B:2C3D") +
                         row('F', "<No Label>", "RAM Disk", "tmpfs", "0000:0000")},
        Machine{
            .name = "docker_container",
            .devices = {{.name = "sda1", .number = "8:1", .disk = "sda"}},
            .files = {"etc/resolv.conf", "etc/hostname", "etc/hosts"},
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
                "611 600 8:1 /srv/site /var/www/html rw - ext4 /dev/sda1 rw\n",
            .table = row('C', "<No Label>", "Fixed", "overlay", "0000:0000") +
                     row('D', "<No Label>", "Fixed", "ext4", "0000:0000")},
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
            .table = row('C', "<No Label>", "Fixed", "overlay", "0000:0000") +
                     row('D', "<No Label>", "Fixed", "ext4", "0000:0000")},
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
            .table = row('C', "cloudimg-rootfs", "Fixed", "ext4", "1B4E:28BA") +
                     row('D', "<No Label>", "Fixed", "ext4", "A000:0001") +
                     row('E', "<No Label>", "Fixed", "ext4", "A000:0002") +
                     row('F', "<No Label>", "Fixed", "ext4", "A000:0003")},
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
            .table = row('C', "root", "Fixed", "ext4", "0000:0000") +
                     row('D', "srv", "Fixed", "ext4", "0000:0000")},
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
                .table = row('C', "<No Label>", "Fixed", "ext4", "0000:0000") +
                         row('D', "<No Label>", "Network", "9p", "0000:0000") +
                         row('E', "<No Label>", "Network", "9p", "0000:0000")},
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
                .table = row('C', "rootfs", "Removable", "ext4", "3857:A514") +
                         row('D', "STICK", "Removable", "exfat", "1234:ABCD")},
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
            .table = row('C', "root", "Fixed", "ext4", "0000:0000") +
                     row('D', "<No Label>", "Fixed", "ecryptfs", "0000:0000") +
                     row('E', "<No Label>", "Network", "vboxsf", "0000:0000") +
                     row('F', "<No Label>", "Network", "9p", "0000:0000") +
                     row('G', "<No Label>", "Network", "fuse.vmhgfs-fuse", "0000:0000") +
                     row('H', "<No Label>", "Network", "virtiofs", "0000:0000") +
                     row('I', "<No Label>", "Fixed", "fuse.mergerfs", "0000:0000")},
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
                .table = row('C', "rpool", "Fixed", "zfs", "0000:0000") +
                         row('D', "tank", "Fixed", "zfs", "0000:0000")},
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
                .table = row('C', "system", "Fixed", "ext4", "0000:0000") +
                         row('D', "data", "Fixed", "xfs", "0A1B:2C3D") +
                         row('E', "backup", "Fixed", "btrfs", "0000:0000")}),
    testing::RowName());

// Gives each test a fresh, empty fake system.
class LinuxPlatform : public ::testing::Test {
  protected:
    FakeSystem system_;
};

// Labels hold an escape sequence, a line feed and a right-to-left override. Each of these becomes
// U+FFFD in the output, so no raw control text reaches the terminal. The malformed mount line is
// skipped without losing the lines after it. The sr0 device gives CD-ROM, and its read-only answer
// from statvfs shows in the verbose flags.
TEST_F(LinuxPlatform, HostileLabelsAndVerboseFlags) {
    system_.add(
        {.name = "sda1", .number = "8:1", .disk = "sda", .label = "System", .uuid = ROOT_UUID});
    system_.add({.name = "sdb1",
                 .number = "8:17",
                 .disk = "sdb",
                 .removable = true,
                 .label = "E\\x1b[2J\\x0aS\\xe2\\x80\\xaeab"});
    system_.add({.name = "sr0", .number = "11:0"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "this line is broken\n"
        "2 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
        "4 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n");
    const auto platform =
        make_mounts_platform(system_.root(), answering(system_.root(), {}, {"/media/cdrom"}));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "System", "Fixed", "ext4", "1B4E:28BA") +
                  row('D', "E\uFFFD[2J\uFFFDS\uFFFDab", "Removable", "vfat", "0000:0000") +
                  row('E', "<No Label>", "CD-ROM", "iso9660", "0000:0000"));
    // The verbose run uses a second platform built the same way. The expected flags show that they
    // depend on the file system: ext4 is case sensitive with sparse files, vfat preserves case
    // with Unicode names, and read-only iso9660 has only that flag.
    const auto again =
        make_mounts_platform(system_.root(), answering(system_.root(), {}, {"/media/cdrom"}));
    EXPECT_EQ(run_on(*again, {"drivlet", "-v", "-nc"}),
              "Windows Drive Information\n"
              "========================\n"
              "\n"
              "Drive: C:\\\n"
              "  Type: Fixed\n"
              "  Volume Label: System\n"
              "  File System: ext4\n"
              "  Serial Number: 1B4E:28BA\n"
              "  Max Component Length: 255\n"
              "  File System Flags: Case Sensitive, Case Preserved, Sparse Files\n"
              "\n"
              "Drive: D:\\\n"
              "  Type: Removable\n"
              "  Volume Label: E\uFFFD[2J\uFFFDS\uFFFDab\n"
              "  File System: vfat\n"
              "  Serial Number: 0000:0000\n"
              "  Max Component Length: 255\n"
              "  File System Flags: Case Preserved, Unicode Names\n"
              "\n"
              "Drive: E:\\\n"
              "  Type: CD-ROM\n"
              "  Volume Label: <No Label>\n"
              "  File System: iso9660\n"
              "  Serial Number: 0000:0000\n"
              "  Max Component Length: 255\n"
              "  File System Flags: Read-Only Volume\n");
}

// Mounts on anonymous 0:N devices are matched through their source text: a /dev/mapper name
// matches dm_name, /dev/disk/by-label matches the label, and a plain /dev name matches the device.
// Sources containing .. match nothing, so those three mounts get no label. The by-label mount is
// expected last, at I, after them.
TEST_F(LinuxPlatform, AnonymousDevicesAreFoundByTheirSourcesName) {
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.add({.name = "dm-0", .number = "253:0", .dm_name = "home", .label = "Home"});
    system_.add({.name = "sdb1", .number = "8:17", .disk = "sdb", .label = "Pool"});
    system_.add({.name = "sdc1", .number = "8:33", .disk = "sdc", .label = "Media"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /home rw - btrfs /dev/mapper/home rw\n"
        "3 1 0:41 / /pool rw - btrfs /dev/disk/by-label/Pool rw\n"
        "4 1 0:42 / /media rw - btrfs /dev/sdc1 rw\n"
        // Sources that are no plain name find nothing, and are never followed.
        "5 1 0:43 / /odd1 rw - btrfs /dev/../sys/class/block/sda1 rw\n"
        "6 1 0:44 / /odd2 rw - btrfs /dev/mapper/../../sda1 rw\n"
        "7 1 0:45 / /odd3 rw - btrfs /dev/disk/by-label/../../sda1 rw\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "System", "Fixed", "ext4", "0000:0000") +
                  row('D', "Home", "Fixed", "btrfs", "0000:0000") +
                  row('E', "Media", "Fixed", "btrfs", "0000:0000") +
                  row('F', "<No Label>", "Fixed", "btrfs", "0000:0000") +
                  row('G', "<No Label>", "Fixed", "btrfs", "0000:0000") +
                  row('H', "<No Label>", "Fixed", "btrfs", "0000:0000") +
                  row('I', "Pool", "Fixed", "btrfs", "0000:0000"));
}

// The mount table escapes the space as \040. The point that fails statvfs becomes Not Ready with
// type Invalid. The point that still answers is listed like any other drive, despite the (deleted)
// suffix.
TEST_F(LinuxPlatform, DeletedMountPointsAreGoneOnlyWhenTheyDoNotAnswer) {
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 8:17 / /gone\\040(deleted) rw - ext4 /dev/sdb1 rw\n"
        "3 1 8:33 / /kept\\040(deleted) rw - ext4 /dev/sdc1 rw\n");
    const auto platform =
        make_mounts_platform(system_.root(), answering(system_.root(), {"/gone (deleted)"}));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "ext4", "0000:0000") +
                  not_ready('D', "Invalid") + row('E', "<No Label>", "Fixed", "ext4", "0000:0000"));
}

// With no mountinfo, /proc/mounts is read instead: proc is dropped and nfs4 is Network. With
// neither file, only the root is listed, as C with an empty file system.
TEST_F(LinuxPlatform, WithoutMountinfoProcMountsThenTheRootAloneStandIn) {
    system_.write("proc/mounts",
                  "/dev/sda1 / ext4 rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "server:/export /net nfs4 rw 0 0\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "ext4", "0000:0000") +
                  row('D', "<No Label>", "Network", "nfs4", "0000:0000"));
    // The next platform is built after the removal, so it starts from a tree that has neither
    // mount table.
    fs::remove(system_.root() / "proc/mounts");
    const auto bare = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(run_on(*bare, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "", "0000:0000"));
}

// An empty mount table still lists the root, as C with an empty file system.
TEST_F(LinuxPlatform, AnEmptyMountTableStillHasTheRoot) {
    system_.write("proc/self/mountinfo", "");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "", "0000:0000"));
}

// A tmpfs mount is a RAM Disk with no label, even though its source text names sda4, whose label
// "scratch" must not appear.
TEST_F(LinuxPlatform, TheSourceTextNamesNoDeviceOfATmpfs) {
    // An HPC login node's /tmp, whose source text names a disk partition.
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "System"});
    system_.add({.name = "sda4", .number = "8:4", .disk = "sda", .label = "scratch"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /tmp rw - tmpfs /dev/sda4 rw\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "System", "Fixed", "ext4", "0000:0000") +
                  row('D', "<No Label>", "RAM Disk", "tmpfs", "0000:0000"));
}

TEST_F(LinuxPlatform, AHungFuseMountThatNamesADiskHoldsUpNoOtherDrive) {
    // FUSE servers choose their source text, and fuseblk sits on a loop device:
    // neither may share the lane of the volumes that cannot hang.
    system_.add({.name = "loop0", .number = "7:0"});
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:40 / /a/hung rw - fuse.x /dev/vda rw\n"
        "3 1 7:0 / /b/hung rw - fuseblk /dev/loop0 rw\n"
        "4 1 0:41 / /c/ram rw - tmpfs tmpfs rw\n");
    const VolumeStat answered = answering(system_.root());
    const std::string hung = system_.root().string();
    // Sleeps for a day on any mount point ending in /hung and answers normally everywhere else.
    const VolumeStat hangs = [answered, hung](const char* path, struct statvfs* status) {
        const std::string_view point = std::string_view(path).substr(hung.size());
        if (point.ends_with("/hung")) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
        return answered(path, status);
    };
    // The third argument is the time budget shared by every drive's statvfs.
    const auto platform =
        make_mounts_platform(system_.root(), hangs, std::chrono::milliseconds(400));
    // The hung FUSE mount whose source names no device shows Not Ready with type Unknown, and the
    // fuseblk mount shows Not Ready with type Fixed. C and the tmpfs still answer in full, so the
    // hangs hold up neither of them.
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "ext4", "0000:0000") +
                  not_ready('D', "Unknown") + not_ready('E', "Fixed") +
                  row('F', "<No Label>", "RAM Disk", "tmpfs", "0000:0000"));
}

// Five nfs4 shares, each on its own anonymous device. For i = 0 the line is "10 1 0:50 /
// /net/share0 rw - nfs4 server0:/export rw".
TEST_F(LinuxPlatform, DeadSharesShareOneWait) {
    std::string mountinfo = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i);
        mountinfo += std::to_string(10 + i) + " 1 0:5" + n + " / /net/share" + n +
                     " rw - nfs4 server" + n + ":/export rw\n";
    }
    system_.mount_table(mountinfo);
    const VolumeStat answered = answering(system_.root());
    const std::string shares = system_.root().string() + "/net/";
    // Every path under the shares folder hangs for a day; the root answers at once.
    const VolumeStat never_on_shares = [answered, shares](const char* path,
                                                          struct statvfs* status) {
        if (std::string_view(path).starts_with(shares)) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
        return answered(path, status);
    };
    constexpr auto BUDGET = std::chrono::milliseconds(400);
    const auto platform = make_mounts_platform(system_.root(), never_on_shares, BUDGET);
    const auto start = std::chrono::steady_clock::now();
    const std::string out = run_on(*platform, {"drivlet", "-nc"});
    const auto spent = std::chrono::steady_clock::now() - start;
    // Every share is Not Ready but keeps its Network type.
    EXPECT_EQ(out, testing::TABLE_HEADING + row('C', "<No Label>", "Fixed", "ext4", "0000:0000") +
                       not_ready('D', "Network") + not_ready('E', "Network") +
                       not_ready('F', "Network") + not_ready('G', "Network") +
                       not_ready('H', "Network"));
    // One budget for all five, not one each.
    EXPECT_LT(spent, 3 * BUDGET);
}

TEST_F(LinuxPlatform, NothingAnsweredPastTheDeadlineCounts) {
    // Two shares answer in their own time; the run is held up writing (a full
    // pipe, a terminal stopped with Ctrl+S) until the deadline is long past.
    system_.mount_table(
        "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "2 1 0:50 / /net/quick rw - nfs4 a:/x rw\n"
        "3 1 0:51 / /net/slow rw - nfs4 b:/x rw\n");
    const VolumeStat answered = answering(system_.root());
    const std::string slow = system_.root().string() + "/net/slow";
    // The slow share answers after 700 ms, past the 400 ms budget. The quick share answers at
    // once.
    const VolumeStat late = [answered, slow](const char* path, struct statvfs* status) {
        if (path == slow) {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
        }
        return answered(path, status);
    };
    const auto platform =
        make_mounts_platform(system_.root(), late, std::chrono::milliseconds(400));
    // Bit 0 is A:, so 0b11100 sets bits 2, 3 and 4 for C:, D: and E:.
    ASSERT_EQ(platform->GetLogicalDrives(), 0b11100u);
    // Sleeps until well past both the 400 ms deadline and the slow share's 700 ms answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    char16_t name[261] = {};
    char16_t file_system[261] = {};
    std::uint32_t serial = 0, length = 0, flags = 0;
    // True when volume information is returned for the given root. The buffers hold 261 units
    // each.
    const auto asked = [&](const char16_t* root) {
        return platform->GetVolumeInformationW(root, name, 261, &serial, &length, &flags,
                                               file_system, 261) != 0;
    };
    EXPECT_TRUE(asked(u"C:\\"));
    EXPECT_TRUE(asked(u"D:\\"));   // answered in time, read late
    EXPECT_FALSE(asked(u"E:\\"));  // answered after the deadline
}

// Each of the 60 symbols is one surrogate pair, so the full label is 120 UTF-16 units and fits in
// 261 with its NUL.
TEST_F(LinuxPlatform, NamesAreCutToTheBufferWithoutSplittingAPair) {
    std::string label;
    for (int i = 0; i < 60; ++i) {
        label += "\U0001F4BE";  // two UTF-16 units each
    }
    system_.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = label});
    system_.mount_table("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    const auto platform = make_mounts_platform(system_.root(), answering(system_.root()));
    char16_t volume_name[261] = {};
    char16_t file_system[261] = {};
    std::uint32_t serial = 0, length = 0, flags = 0;
    // Reads the drive list before any query, as the deadline test does; the bitmask is not checked
    // here.
    platform->GetLogicalDrives();
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", volume_name, 261, &serial, &length, &flags,
                                              file_system, 261),
              0);
    EXPECT_EQ(std::u16string(volume_name).size(), 120u);
    EXPECT_EQ(std::u16string(file_system), u"ext4");
    // A buffer of 4 units takes one pair and a NUL; the second pair would not fit whole.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", small, 4, &serial, &length, &flags,
                                              file_system, 261),
              0);
    EXPECT_EQ(std::u16string(small), u"\U0001F4BE");
}

}  // namespace
}  // namespace drivlet
