// The layout of a mount table: Android, chroots' roots, holders, runtime folders, the root's
// layers.
#include <gtest/gtest.h>

#include "drives/linux/system_layout_linux.hpp"
#include "support/mount_rows.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::ANDROID;
using testing::folder_mounted;
using testing::mounted;

// Takes the entry by value and returns a copy with `super_options` replaced. The overlay rows
// below put their `lowerdir` and `upperdir` lists there, and `root_layers` is expected to follow
// them.
MountEntry with_options(MountEntry mount, std::string_view options) {
    mount.super_options = options;
    return mount;
}

// A mount table, what the environment says, and the layout read from them.
struct LayoutCase {
    // Label printed for a failing row, and used by `RowName` to name each instantiation.
    const char* name;
    // Mount table in kernel order; `root_layers` holds indexes into this vector.
    std::vector<MountEntry> mounts;
    // Stands for what the process environment reports about Android; it is false unless a row says
    // otherwise.
    bool android_environment = false;
    // Expected result. A default-constructed layout means nothing special was found: not Android,
    // and no chroot roots, holders, runtime folders or root layers.
    SystemLayout layout;
};

// A failed row reads by its name.
void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

// Parameterized over `LayoutCase` so that each row runs as its own named test.
class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, IsReadFromTheWholeTable) {
    const LayoutCase& row = GetParam();
    // The whole `SystemLayout` is compared at once, so any field read wrongly fails the row.
    EXPECT_EQ(read_layout(row.mounts, row.android_environment), row.layout);
}

// Expected outcomes, row by row. Android is found from the storage view, from an erofs root on
// major 253, from /vendor on a mapped device, or from the environment plus /data on a dm device;
// the environment alone and dm-backed /data alone each count for nothing. Chroot roots are the
// parents of proc, sysfs and devpts mounts outside the system's own, sorted, so "/b" comes before
// "/srv/c", while an ext4 `dev` and a tmpfs `run` elsewhere do not count. Only tmpfs /media holds
// a mount beneath it. The runtime folder is the tmpfs holding nsfs mounts other than /run itself.
// Root layers are the mounts under the overlay's `lowerdir` and `upperdir`, each listed once.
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
        LayoutCase{.name = "android_by_its_environment_and_a_partition_of_its_own",
                   .mounts = {mounted("/", "ext4", "/dev/root", 253),
                              mounted("/data", "f2fs", "/dev/block/dm-9", 253)},
                   .android_environment = true,
                   .layout = ANDROID},
        LayoutCase{.name = "never_by_its_environment_alone",
                   .mounts = {mounted("/", "ext4", "/dev/sda1", 8),
                              mounted("/system", "ext4", "/dev/sdb1", 8),
                              mounted("/data", "ext4", "/dev/sdb2", 8)},
                   .android_environment = true},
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
            .layout = {.holders = {"/media"}}},
        LayoutCase{
            .name = "a_hosts_runtime_folder_by_the_namespaces_in_it",
            .mounts = {mounted("/", "overlay", "overlay"), mounted("/host/run", "tmpfs"),
                       mounted("/host/run/netns/cni-1", "nsfs", "nsfs"),
                       mounted("/run", "tmpfs"),  // the system's own
                       mounted("/run/netns/x", "nsfs", "nsfs"), mounted("/srv/scratch", "tmpfs")},
            .layout = {.runtime_folders = {"/host/run"}}},
        LayoutCase{.name = "a_routers_layers",
                   .mounts = {with_options(mounted("/", "overlay", "overlayfs:/overlay"),
                                           "rw,lowerdir=/,upperdir=/overlay/upper,"
                                           "workdir=/overlay/work"),
                              mounted("/rom", "squashfs", "/dev/root", 31),
                              mounted("/overlay", "jffs2", "/dev/mtdblock5", 31)},
                   .layout = {.root_layers = {2}}},
        LayoutCase{.name = "a_live_systems_layers_each_once",
                   .mounts = {with_options(mounted("/", "overlay", "overlay"),
                                           "rw,lowerdir=/run/live/rootfs/a.squashfs/:"
                                           "/run/live/rootfs/b.squashfs/,"
                                           "upperdir=/run/live/overlay/rw,"
                                           "workdir=/run/live/overlay/work"),
                              mounted("/run/live/rootfs/a.squashfs", "squashfs", "/dev/loop0", 7),
                              mounted("/run/live/rootfs/b.squashfs", "squashfs", "/dev/loop1", 7),
                              mounted("/run/live/overlay", "tmpfs")},
                   .layout = {.root_layers = {1, 2, 3}}},
        LayoutCase{.name = "a_folder_bound_where_a_layer_lies_is_the_hosts_view",
                   .mounts = {with_options(mounted("/", "overlay", "overlay"),
                                           "rw,lowerdir=/var/lib/docker/overlay2/l/A,"
                                           "upperdir=/var/lib/docker/overlay2/x/diff"),
                              folder_mounted("/var/lib/docker", "ext4", "/dev/sda1", 8)}},
        LayoutCase{.name = "the_physical_root_of_an_image_based_system",
                   .mounts = {with_options(mounted("/", "overlay", "composefs"),
                                           "ro,lowerdir=/run/ostree/.private/cfsroot-lower::"
                                           "/sysroot/ostree/repo/objects"),
                              folder_mounted("/sysroot", "btrfs", "/dev/vda3", 0, 35),
                              folder_mounted("/var", "btrfs", "/dev/vda3", 0, 35)},
                   .layout = {.root_layers = {1}}}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
