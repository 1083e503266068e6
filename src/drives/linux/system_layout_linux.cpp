// The layout of a mount table (Android, chroots' roots, mount holders) and the rules that need it.
#include "drives/linux/system_layout_linux.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "drives/linux/mount_names_linux.hpp"

namespace drivlet {
namespace {

// A root's own system folders, which a chroot's or container's root has
// wherever it is.
constexpr std::array<std::string_view, 7> ROOT_SYSTEM_FOLDERS = {
    "/proc",        // processes
    "/sys",         // devices
    "/dev",         // device nodes
    "/dev/pts",     // pseudo-terminals
    "/dev/shm",     // shared memory
    "/dev/mqueue",  // message queues
    "/run",         // runtime state
};

// The kernel's file systems that a root's system folders hold: one of them
// there marks the folder above as a root.
constexpr std::array<std::string_view, 7> ROOT_KERNEL_FILE_SYSTEMS = {
    "proc",      // processes
    "sysfs",     // devices
    "devtmpfs",  // device nodes
    "devpts",    // pseudo-terminals
    "mqueue",    // message queues
    "cgroup",    // control groups
    "cgroup2",   // control groups, unified
};

// RAM disks the system makes only to hang other mounts on: no drive while
// they hold one.
constexpr std::array<std::string_view, 6> MOUNT_HOLDERS = {
    "/media",      // removable media and bridges, on ChromeOS
    "/mnt",        // Android's mount folders
    "/storage",    // Android's storage views
    "/run/media",  // desktops' removable media
    "/host_mnt",   // Docker Desktop's VM: the host's shared folders
    "/live",       // antiX and MX live systems: their medium, image and layers
};

// Android's system partitions and runtime views, at or under these.
constexpr std::array<std::string_view, 27> ANDROID_PLACES = {
    "/system",                  // the system image
    "/system_ext",              // the system's extensions
    "/vendor",                  // the vendor's image, with its firmware and DSP mounts
    "/vendor_dlkm",             // the vendor's kernel modules
    "/product",                 // the product image
    "/odm",                     // the device maker's image
    "/odm_dlkm",                // the device maker's kernel modules
    "/oem",                     // the OEM image
    "/apex",                    // updatable system modules
    "/linkerconfig",            // the dynamic linker's configuration
    "/metadata",                // encryption and update metadata
    "/cache",                   // the recovery cache
    "/custom",                  // a vendor's customisation partition
    "/persist",                 // calibration and keys kept across resets
    "/second_stage_resources",  // the second boot stage's files
    "/debug_ramdisk",           // debug builds' boot files
    "/postinstall",             // an update's install step
    "/data_mirror",             // apps' data, mirrored per volume
    "/mnt/vendor",              // the vendor's persist partition and its kin
    "/mnt/runtime",             // storage views per access right (sdcardfs)
    "/mnt/user",                // storage views per user (FUSE)
    "/mnt/pass_through",        // storage without the FUSE layer
    "/mnt/installer",           // the installer's storage view
    "/mnt/androidwritable",     // the writable view of apps' storage folders
    "/mnt/scratch",             // the overlay scratch of debug builds
    "/mnt/media_rw",            // cards' and USB drives' own mounts, shown at their views
    "/storage/self",            // a user's link to their own storage, no volume
};

// The user data partition itself: the user's files in it are seen through
// the internal storage's view.
constexpr std::string_view ANDROID_DATA = "/data";
// The phone's own partitions are block devices here; cards and USB drives
// are the volume daemon's public volumes.
constexpr std::string_view ANDROID_BLOCK_DEVICES = "/dev/block/";
constexpr std::string_view ANDROID_PUBLIC_VOLUMES = "/dev/block/vold/public:";
// The internal storage, and the folder that holds each card's and USB
// drive's view, named by its volume's UUID.
constexpr std::string_view ANDROID_INTERNAL_STORAGE = "/storage/emulated";
constexpr std::string_view ANDROID_STORAGE = "/storage/";
// A mount of Android's root or vendor image is from one of its partitions.
constexpr std::array<std::string_view, 2> ANDROID_IMAGES = {"/", "/vendor"};

// The options of the root overlay that name its layers' folders: each lower
// layer (several, colon-separated, in lowerdir; one each in lowerdir+ and
// datadir+), the upper layer and its work folder.
constexpr std::array<std::string_view, 5> LAYER_OPTIONS = {
    "lowerdir",   // read-only layers, the upper one first
    "lowerdir+",  // one more read-only layer, as newer kernels list them
    "datadir+",   // a data-only layer (composefs' object store)
    "upperdir",   // the writable layer
    "workdir",    // the writable layer's scratch folder, on its file system
};

// The physical root of an image-based system (ostree, bootc, composefs): "/"
// is a view of a deployment on it.
constexpr std::string_view PHYSICAL_ROOT = "/sysroot";

// Android mounts each card and USB drive here, at <its volume's UUID>, and
// shows it at /storage/<the same>.
constexpr std::string_view ANDROID_CARD_VOLUMES = "/mnt/media_rw/";

// The system's own runtime folder, hidden by its place: the namespace files
// under it say nothing the place does not.
constexpr std::array<std::string_view, 2> OWN_RUNTIME_FOLDERS = {"/run", "/var/run"};

// Android shows itself by its internal storage's view, or by its root or
// vendor image mounted from one of its own partitions.
bool shows_android(const MountEntry& mount) {
    return mount.mount_point == ANDROID_INTERNAL_STORAGE ||
           (mount.source.starts_with(ANDROID_BLOCK_DEVICES) &&
            is_one_of(std::string_view(mount.mount_point), ANDROID_IMAGES));
}

// The root whose system folder a kernel file system is mounted at (/srv/c
// for proc at /srv/c/proc); nothing for the system's own, at "/".
std::optional<std::string_view> chroot_root_of(const MountEntry& mount) {
    const std::string_view point = mount.mount_point;
    for (const std::string_view folder : ROOT_SYSTEM_FOLDERS) {
        // Asked of every mount: the last letter spares most a comparison.
        if (point.size() > folder.size() && folder.back() == point.back() &&
            point.ends_with(folder) &&
            is_one_of(std::string_view(mount.file_system), ROOT_KERNEL_FILE_SYSTEMS)) {
            return point.substr(0, point.size() - folder.size());
        }
    }
    return std::nullopt;
}

// At or under a system folder of a chroot's or container's root.
bool is_in_chroot_system_folder(std::string_view point, const SystemLayout& layout) {
    if (layout.chroot_roots.empty()) {
        return false;
    }
    for (std::size_t slash = point.find('/', 1); slash != std::string_view::npos;
         slash = point.find('/', slash + 1)) {
        const std::string_view below = point.substr(slash);
        if (is_at_or_under_one_of(below, ROOT_SYSTEM_FOLDERS) &&
            std::binary_search(layout.chroot_roots.begin(), layout.chroot_roots.end(),
                               point.substr(0, slash))) {
            return true;
        }
    }
    return false;
}

// A known mount holder that holds other mounts.
bool is_holding(const MountEntry& mount, const SystemLayout& layout) {
    return !layout.holders.empty() && is_ram_file_system(mount.file_system) &&
           std::find(layout.holders.begin(), layout.holders.end(), mount.mount_point) !=
               layout.holders.end();
}

// Android's own partitions and views: its places, /data itself, and every
// other partition of the phone's own storage (a vendor's /mnt/elabel, /efs).
bool is_android_machinery(const MountEntry& mount) {
    const std::string_view point = mount.mount_point;
    return point == ANDROID_DATA || is_at_or_under_one_of(point, ANDROID_PLACES) ||
           (mount.has_device_number() && mount.source.starts_with(ANDROID_BLOCK_DEVICES) &&
            !mount.source.starts_with(ANDROID_PUBLIC_VOLUMES));
}

// The folders an overlay's option names, split at each colon that no
// backslash escapes ("::" before a data-only layer gives an empty name).
std::vector<std::string> layer_folders(const std::string& value) {
    std::vector<std::string> folders(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            folders.back() += value[++i];
        } else if (value[i] == ':') {
            folders.emplace_back();
        } else {
            folders.back() += value[i];
        }
    }
    return folders;
}

// The mounts that hold the root's layers: the physical root's, and for each
// folder the root overlay's options name, the mount of a whole file system with the longest mount
// point at or above it, the root aside (the lowest layer of a router's root is the root's own
// image, named "/").
std::vector<std::size_t> root_layers_of(const std::vector<MountEntry>& mounts) {
    const auto root = std::find_if(mounts.rbegin(), mounts.rend(),
                                   [](const MountEntry& mount) { return mount.is_root(); });
    std::vector<std::size_t> layers;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (mounts[i].mount_point == PHYSICAL_ROOT) {
            layers.push_back(i);
        }
    }
    if (root == mounts.rend() || root->file_system != "overlay") {
        return layers;
    }
    for (const std::string_view option : LAYER_OPTIONS) {
        for (const std::string& value : option_values(*root, option)) {
            for (const std::string& folder : layer_folders(value)) {
                std::optional<std::size_t> holder;
                for (std::size_t i = 0; i < mounts.size(); ++i) {
                    const MountEntry& mount = mounts[i];
                    if (!mount.is_root() && mount.own_root && folder.starts_with('/') &&
                        is_at_or_under(folder, mount.mount_point) &&
                        (!holder ||
                         mount.mount_point.size() >= mounts[*holder].mount_point.size())) {
                        holder = i;
                    }
                }
                if (holder && std::find(layers.begin(), layers.end(), *holder) == layers.end()) {
                    layers.push_back(*holder);
                }
            }
        }
    }
    return layers;
}

// RAM disks, away from the system's own runtime folder, with a namespace file
// of the kernel's beneath them.
std::vector<std::string> runtime_folders_of(const std::vector<MountEntry>& mounts) {
    std::vector<std::string_view> namespaces;
    for (const MountEntry& mount : mounts) {
        if (mount.file_system == "nsfs" &&
            !is_at_or_under_one_of(mount.mount_point, OWN_RUNTIME_FOLDERS)) {
            namespaces.push_back(mount.mount_point);
        }
    }
    std::vector<std::string> folders;
    if (namespaces.empty()) {
        return folders;
    }
    std::sort(namespaces.begin(), namespaces.end());
    for (const MountEntry& mount : mounts) {
        const std::string& point = mount.mount_point;
        if (!is_ram_file_system(mount.file_system) || point.size() == 1 ||
            is_at_or_under_one_of(point, OWN_RUNTIME_FOLDERS)) {
            continue;
        }
        const std::string below = point + "/";
        const auto next = std::lower_bound(namespaces.begin(), namespaces.end(), below);
        if (next != namespaces.end() && next->starts_with(below)) {
            folders.push_back(point);
        }
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

}  // namespace

SystemLayout read_layout(const std::vector<MountEntry>& mounts, bool android_environment) {
    SystemLayout layout;
    bool android_partition = false;
    std::vector<std::string_view> holders;
    for (const MountEntry& mount : mounts) {
        // The kernel's own interfaces hold many mounts and say nothing here.
        const std::string_view point = mount.mount_point;
        if (point.starts_with("/sys/") || point.starts_with("/proc/")) {
            continue;
        }
        layout.android = layout.android || shows_android(mount);
        android_partition = android_partition || mount.source.starts_with(ANDROID_BLOCK_DEVICES);
        if (const auto root = chroot_root_of(mount)) {
            layout.chroot_roots.emplace_back(*root);
        }
        if (is_one_of(std::string_view(mount.mount_point), MOUNT_HOLDERS) &&
            is_ram_file_system(mount.file_system)) {
            holders.push_back(mount.mount_point);
        }
    }
    layout.android = layout.android || (android_environment && android_partition);
    layout.runtime_folders = runtime_folders_of(mounts);
    layout.root_layers = root_layers_of(mounts);
    std::sort(layout.chroot_roots.begin(), layout.chroot_roots.end());
    layout.chroot_roots.erase(std::unique(layout.chroot_roots.begin(), layout.chroot_roots.end()),
                              layout.chroot_roots.end());
    std::sort(holders.begin(), holders.end());
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    for (const std::string_view holder : holders) {
        if (std::any_of(mounts.begin(), mounts.end(), [holder](const MountEntry& mount) {
                return mount.mount_point.size() > holder.size() &&
                       is_at_or_under(mount.mount_point, holder);
            })) {
            layout.holders.emplace_back(holder);
        }
    }
    return layout;
}

bool is_machinery_of_layout(const MountEntry& mount, const SystemLayout& layout) {
    return is_in_chroot_system_folder(mount.mount_point, layout) || is_holding(mount, layout) ||
           (layout.android && is_android_machinery(mount)) ||
           std::binary_search(layout.runtime_folders.begin(), layout.runtime_folders.end(),
                              mount.mount_point);
}

bool is_android_internal_storage(const MountEntry& mount, const SystemLayout& layout) {
    return layout.android && mount.mount_point == ANDROID_INTERNAL_STORAGE;
}

bool is_android_card(const MountEntry& mount, const SystemLayout& layout) {
    const std::string_view point = mount.mount_point;
    if (!layout.android || !point.starts_with(ANDROID_STORAGE)) {
        return false;
    }
    const std::string_view name = point.substr(ANDROID_STORAGE.size());
    return !name.empty() && name.find('/') == std::string_view::npos &&
           point != ANDROID_INTERNAL_STORAGE;
}

}  // namespace drivlet

namespace drivlet {

std::optional<std::size_t> android_card_volume(const std::vector<MountEntry>& mounts,
                                               const MountEntry& view, const SystemLayout& layout) {
    if (!is_android_card(view, layout)) {
        return std::nullopt;
    }
    const std::string volume =
        std::string(ANDROID_CARD_VOLUMES) + std::string(last_name(view.mount_point));
    for (std::size_t i = mounts.size(); i-- > 0;) {
        if (mounts[i].mount_point == volume) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace drivlet
