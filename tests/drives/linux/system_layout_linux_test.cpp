// The layout of a mount table: Android or not, the roots of chroots, the mount holders that hold.
#include <gtest/gtest.h>

#include "drives/linux/system_layout_linux.hpp"
#include "support/mount_rows.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::ANDROID;
using testing::mounted;

// A mount table, what the environment says, and the layout read from them.
struct LayoutCase {
    const char* name;
    std::vector<MountEntry> mounts;
    bool android_environment = false;
    SystemLayout layout;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, IsReadFromTheWholeTable) {
    const LayoutCase& row = GetParam();
    EXPECT_EQ(read_layout(row.mounts, row.android_environment), row.layout);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Layout,
    ::testing::Values(
        LayoutCase{.name = "plain_desktop",
                   .mounts = {mounted("/", "ext4", "/dev/sda1", 8), mounted("/proc", "proc"),
                              mounted("/dev/pts", "devpts"),
                              mounted("/media/usb", "vfat", "/dev/sdb1", 8)}},
        LayoutCase{.name = "android_by_its_storage_view",
                   .mounts = {mounted("/", "rootfs", "rootfs"),
                              mounted("/storage/emulated", "sdcardfs", "/data/media")},
                   .layout = ANDROID},
        LayoutCase{.name = "android_by_its_system_as_root",
                   .mounts = {mounted("/", "erofs", "/dev/block/dm-5", 253)},
                   .layout = ANDROID},
        LayoutCase{.name = "android_by_its_vendor_image",
                   .mounts = {mounted("/", "rootfs", "rootfs"),
                              mounted("/vendor", "ext4", "/dev/block/dm-1", 253)},
                   .layout = ANDROID},
        LayoutCase{.name = "android_by_its_environment",
                   .mounts = {mounted("/", "ext4", "/dev/root", 253)},
                   .android_environment = true,
                   .layout = ANDROID},
        LayoutCase{.name = "a_partition_elsewhere_says_nothing",
                   .mounts = {mounted("/", "ext4", "/dev/root", 253),
                              mounted("/data", "f2fs", "/dev/block/dm-2", 253)}},
        LayoutCase{
            .name = "chroot_roots_by_their_kernel_file_systems",
            .mounts = {mounted("/", "ext4", "/dev/sda1", 8), mounted("/proc", "proc"),
                       mounted("/srv/c/proc", "proc"), mounted("/srv/c/dev/pts", "devpts"),
                       mounted("/b/sys", "sysfs"), mounted("/home/me/dev", "ext4", "/dev/sdc1", 8),
                       mounted("/x/run", "tmpfs")},
            .layout = {.chroot_roots = {"/b", "/srv/c"}}},
        LayoutCase{
            .name = "holders_that_hold",
            .mounts = {mounted("/media", "tmpfs"), mounted("/media/usb", "vfat", "/dev/sdb1", 8),
                       mounted("/mnt", "tmpfs"),  // holds nothing
                       mounted("/srv", "tmpfs"),  // no holder of the system's
                       mounted("/srv/x", "ext4", "/dev/sdc1", 8),
                       mounted("/storage", "ext4", "/dev/sdd1", 8),  // no RAM disk
                       mounted("/storage/x", "tmpfs"),
                       mounted("/mntx/y", "tmpfs")},  // not under /mnt
            .layout = {.holders = {"/media"}}}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
