// Which mounts become drives, of which kind, at which letter.
#include "drives/mount_rules_linux.hpp"

#include <algorithm>
#include <cctype>
#include <tuple>

#include "drives/drive_type.hpp"

namespace drivlet {
namespace {

// Places whose mounts belong to the system, matched at or under the mount
// point (never against the folder a bind mount shows).
constexpr std::array<std::string_view, 17> SYSTEM_PLACES = {
    "/proc",                // the kernel's process interface
    "/sys",                 // the kernel's device interface
    "/dev",                 // device nodes and their helper file systems
    "/run",                 // runtime state (but for removable media, below)
    "/var/run",             // the same, by its older name
    "/boot",                // boot partitions, which Windows gives no letter
    "/efi",                 // the EFI system partition's other usual place
    "/var/lib/docker",      // Docker's layers and volumes
    "/var/lib/containers",  // Podman's and CRI-O's storage
    "/var/lib/containerd",  // containerd's snapshots
    "/var/lib/kubelet",     // a Kubernetes node's pod volumes
    "/var/lib/lxd",         // LXD's storage pools
    "/var/lib/snapd",       // snap packages' images
    "/var/snap",            // snap packages' own data mounts
    "/mnt/wsl",             // WSL's shared state between distributions
    "/mnt/wslg",            // WSLg's graphics sockets and documents
    "/usr/lib/wsl",         // WSL's drivers and libraries
};

// Configuration and the system's own images, matched the same way.
constexpr std::array<std::string_view, 4> SYSTEM_STORES = {
    "/etc",                     // configuration: a cluster's store, bound files
    "/sysroot",                 // the physical root of ostree and composefs systems
    "/mnt/stateful_partition",  // ChromeOS's writable partition, and all it holds
    "/usr/share/oem",           // the OEM partition of ChromeOS and Flatcar
};

// Places matched folder by folder, "*" standing for any one folder's name.
constexpr std::array<std::string_view, 1> SYSTEM_PATTERNS = {
    "/home/.shadow/*/cache",  // ChromeOS: the cache volume of a user's vault
};

// The system mounts a user's volume here only to bind its folders where the
// user sees them: never where the drive is shown, yet no machinery either.
constexpr std::array<std::string_view, 1> PRIVATE_VIEWS = {
    "/home/.shadow",  // ChromeOS: each vault at <hash>/mount, seen at /home/chronos/user
};

// Desktops mount removable media here; they are drives.
constexpr std::string_view REMOVABLE_MEDIA = "/run/media/";

// Machinery wherever its root folder is: a kubelet started with another root
// directory, a container runtime's state seen from inside a pod.
constexpr std::array<std::string_view, 3> SYSTEM_PATH_PARTS = {
    "/kubelet/pods/",     // pod volumes
    "/kubelet/plugins/",  // storage plugins' staging mounts
    "/containerd/",       // a runtime's state, as under a node's /run/containerd
};

// File systems that hold no user data, or that only serve the system.
constexpr std::array<std::string_view, 41> MACHINERY_FILE_SYSTEMS = {
    "anon_inodefs",           // kernel: anonymous inodes
    "autofs",                 // automounter trigger points
    "binfmt_misc",            // executable formats
    "bpf",                    // BPF objects
    "cgroup",                 // control groups
    "cgroup2",                // control groups, unified
    "configfs",               // kernel objects configured from user space
    "cpuset",                 // CPU sets
    "debugfs",                // kernel debugging
    "devpts",                 // pseudo-terminals
    "devtmpfs",               // device nodes
    "efivarfs",               // EFI variables
    "fusectl",                // FUSE connections
    "hugetlbfs",              // huge memory pages
    "mqueue",                 // POSIX message queues
    "nfsd",                   // the NFS server's control files
    "nsfs",                   // namespaces
    "pipefs",                 // pipes
    "proc",                   // processes
    "pstore",                 // kept kernel logs
    "rpc_pipefs",             // NFS's RPC pipes
    "securityfs",             // security modules
    "selinuxfs",              // SELinux
    "sockfs",                 // sockets
    "sysfs",                  // devices
    "tracefs",                // kernel tracing
    "usbfs",                  // USB device files of old
    "functionfs",             // USB gadget functions
    "rootfs",                 // the initial root, away from "/"
    "overlay",                // container image layers, away from "/"
    "aufs",                   // container image layers of old
    "squashfs",               // package images: snaps, live media
    "erofs",                  // package images, read-only
    "fuse.snapfuse",          // snap images served by FUSE
    "fuse.squashfuse",        // package images served by FUSE
    "fuse.gvfsd-fuse",        // GNOME's view of its virtual folders
    "fuse.gvfs-fuse-daemon",  // the same, by its older name
    "fuse.portal",            // the desktop's document portal
    "fuse.vmware-vmblock",    // VMware's drag-and-drop helper
    "fuse.lxcfs",             // a container's view of /proc
    "fuse.fusebox",           // ChromeOS: the file manager's local bridge
};

// AppImage programs mount their own image while they run.
constexpr std::string_view APPIMAGE_PLACE = "/tmp/.mount_";
constexpr std::string_view APPIMAGE_TYPE_END = ".AppImage";

// Docker's devicemapper storage: one thin volume per container layer.
constexpr std::string_view DOCKER_THIN_VOLUMES = "/dev/mapper/docker-";

// Shares of another machine.
constexpr std::array<std::string_view, 31> NETWORK_FILE_SYSTEMS = {
    "afs",             // the Andrew file system
    "ceph",            // Ceph, in the kernel
    "cifs",            // SMB shares, by the kernel's older name
    "coda",            // Coda
    "davfs",           // WebDAV
    "fuse.davfs",      // WebDAV, by FUSE
    "fuse.rclone",     // cloud storage, by rclone's FUSE mount
    "fuse.s3fs",       // S3 buckets, by FUSE
    "fuse.sshfs",      // SFTP, by FUSE
    "fuse.curlftpfs",  // FTP, by FUSE
    "glusterfs",       // GlusterFS
    "fuse.glusterfs",  // GlusterFS, by FUSE
    "gfs2",            // GFS2, a cluster's shared disk
    "lustre",          // Lustre
    "ncpfs",           // NetWare shares of old
    "nfs",             // NFS up to version 3
    "nfs4",            // NFS version 4
    "smb3",            // SMB shares
    "smbfs",           // SMB shares of old
    "beegfs",          // BeeGFS, a cluster's parallel scratch
    "gpfs",            // IBM Storage Scale (GPFS)
    "pvfs2",           // OrangeFS, by the kernel's name
    "orangefs",        // OrangeFS
    "panfs",           // Panasas
    "juicefs",         // JuiceFS
    "fuse.juicefs",    // JuiceFS, by FUSE
    "fuse.gcsfuse",    // Google Cloud Storage buckets
    "fuse.goofys",     // S3 buckets, by goofys
    "fuse.blobfuse",   // Azure Blob containers
    "fuse.blobfuse2",  // Azure Blob containers, the newer driver
    "fuse.drivefs",    // ChromeOS: Google Drive
};

// A host's folders shared with its virtual machine or WSL: Windows shows
// them as network drives.
constexpr std::array<std::string_view, 8> HOST_SHARE_FILE_SYSTEMS = {
    "9p",                // WSL 2's drvfs, QEMU's shared folders
    "drvfs",             // WSL 1's Windows drives
    "vboxsf",            // VirtualBox shared folders
    "vmhgfs",            // VMware shared folders, in the kernel
    "fuse.vmhgfs-fuse",  // VMware shared folders, by FUSE
    "virtiofs",          // shared folders of QEMU and cloud VMs
    "fuse.vmware-hgfs",  // VMware shared folders, older tools
    "fakeowner",         // Docker Desktop: the host's folders over virtiofs
};

// Disk formats the kernel mounts from a block device: the only file systems
// that may name their device by their source's name (btrfs always shows an
// anonymous device number).
constexpr std::array<std::string_view, 17> DISK_FILE_SYSTEMS = {
    "bcachefs",  // bcachefs, one or more devices
    "btrfs",     // btrfs, one or more devices
    "exfat",     // exFAT, memory cards and sticks
    "ext2",      // ext2
    "ext3",      // ext3
    "ext4",      // ext4
    "f2fs",      // F2FS, flash storage
    "hfsplus",   // a Mac's HFS+
    "iso9660",   // optical discs
    "jfs",       // JFS
    "nilfs2",    // NILFS
    "ntfs",      // Windows' NTFS, the older driver
    "ntfs3",     // Windows' NTFS
    "reiserfs",  // ReiserFS
    "udf",       // optical discs, UDF
    "vfat",      // FAT
    "xfs",       // XFS
};

// Local file systems that need not sit on one block device of their own, or
// whose source names none: stacked, pooled or encrypting ones.
constexpr std::array<std::string_view, 6> STACKED_FILE_SYSTEMS = {
    "ecryptfs",        // an encrypted folder, stacked on another file system
    "fuseblk",         // a disk format served by FUSE (NTFS of old)
    "fuse.mergerfs",   // a pool of folders of several disks
    "fuse.gocryptfs",  // an encrypted folder, by FUSE
    "fuse.encfs",      // an encrypted folder, by FUSE
    "zfs",             // a ZFS dataset of a pool
};

// The type of an EFI system partition.
constexpr std::string_view EFI_SYSTEM_PARTITION_TYPE = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

// The MMC type of an SD card.
constexpr std::string_view SD_CARD = "SD";

// server:/export as NFS names it, //server/share as SMB does.
bool names_remote_share(std::string_view source) {
    if (source.starts_with("//")) {
        return source.size() > 2;
    }
    const std::size_t colon = source.find(":/");
    return colon != std::string_view::npos && colon > 0 &&
           source.substr(0, colon).find('/') == std::string_view::npos;
}

bool is_fuse(std::string_view file_system) {
    return file_system == "fuse" || file_system == "fuseblk" || file_system.starts_with("fuse.");
}

// Optical drives and RAM disks by their device's kernel name (sr0, ram0,
// zram0), never by the source text, which may name anything (/dev/srvvg/data).
bool device_named(const DeviceFacts& device, std::string_view prefix) {
    return device.kernel_name.starts_with(prefix);
}

// The name of a path's last folder.
std::string_view last_name(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

// A path matched folder by folder against a pattern, "*" standing for any
// one folder's name: at the pattern's place or under it.
bool matches_at_or_under(std::string_view path, std::string_view pattern) {
    if (!path.starts_with(pattern.substr(0, pattern.find('*')))) {
        return false;
    }
    while (!pattern.empty()) {
        if (!path.starts_with('/') || !pattern.starts_with('/')) {
            return false;
        }
        path.remove_prefix(1);
        pattern.remove_prefix(1);
        const std::string_view part = pattern.substr(0, pattern.find('/'));
        const std::string_view name = path.substr(0, path.find('/'));
        if (part == "*" ? name.empty() : part != name) {
            return false;
        }
        pattern.remove_prefix(part.size());
        path.remove_prefix(name.size());
    }
    return path.empty() || path.starts_with('/');
}

// Configuration and image stores, hidden folders (/mnt/.psplash: no place
// for a user's drive) and the places of the system's patterns.
bool is_store_or_hidden_place(std::string_view point) {
    return is_at_or_under_one_of(point, SYSTEM_STORES) || last_name(point).starts_with('.') ||
           std::any_of(
               SYSTEM_PATTERNS.begin(), SYSTEM_PATTERNS.end(),
               [point](std::string_view pattern) { return matches_at_or_under(point, pattern); });
}

// The system's places, its machinery's file systems and sources.
bool is_system_mount(const MountEntry& mount) {
    const std::string_view point = mount.mount_point;
    if (is_at_or_under_one_of(point, SYSTEM_PLACES) && !point.starts_with(REMOVABLE_MEDIA)) {
        return true;
    }
    const std::string_view file_system = mount.file_system;
    return std::any_of(SYSTEM_PATH_PARTS.begin(), SYSTEM_PATH_PARTS.end(),
                       [point](std::string_view part) {
                           return point.find(part) != std::string_view::npos;
                       }) ||
           is_one_of(file_system, MACHINERY_FILE_SYSTEMS) || point.starts_with(APPIMAGE_PLACE) ||
           (file_system.starts_with("fuse.") && file_system.ends_with(APPIMAGE_TYPE_END)) ||
           mount.source.starts_with(DOCKER_THIN_VOLUMES);
}

std::uint32_t drive_type_code(const MountEntry& mount, const DeviceFacts& device,
                              const SystemLayout& layout) {
    const std::string_view file_system = mount.file_system;
    if (file_system == "iso9660" || file_system == "udf" || device_named(device, "sr")) {
        return drive_code::CDROM;
    }
    if (is_ram_file_system(file_system) || device_named(device, "ram") ||
        device_named(device, "zram")) {
        return drive_code::RAMDISK;
    }
    if (is_one_of(file_system, NETWORK_FILE_SYSTEMS) ||
        is_one_of(file_system, HOST_SHARE_FILE_SYSTEMS) || names_remote_share(mount.source)) {
        return drive_code::REMOTE;
    }
    // Windows never calls its system drive removable, even on an SD card.
    if ((!mount.is_root() && (device.removable || is_sd_card(device))) ||
        is_android_card(mount, layout)) {
        return drive_code::REMOVABLE;
    }
    if (mount.is_root() || is_on_block_device(mount, device) ||
        is_android_internal_storage(mount, layout) || is_one_of(file_system, DISK_FILE_SYSTEMS) ||
        is_one_of(file_system, STACKED_FILE_SYSTEMS)) {
        return drive_code::FIXED;
    }
    return drive_code::UNKNOWN;
}

// The kind of a mount whose place is open to be a drive: nothing for the EFI
// system partition, away from the root.
std::optional<std::uint32_t> open_drive_kind(const MountEntry& mount, const DeviceFacts& device,
                                             const SystemLayout& layout) {
    if (!mount.is_root() && is_efi_system_partition(device)) {
        return std::nullopt;
    }
    return drive_type_code(mount, device, layout);
}

// Mounts hidden by a later mount on the same mount point are gone.
std::vector<bool> visible_mounts(const std::vector<MountEntry>& mounts) {
    std::vector<std::size_t> by_point(mounts.size());
    for (std::size_t i = 0; i < by_point.size(); ++i) {
        by_point[i] = i;
    }
    std::sort(by_point.begin(), by_point.end(), [&mounts](std::size_t a, std::size_t b) {
        const int order = mounts[a].mount_point.compare(mounts[b].mount_point);
        return order < 0 || (order == 0 && a < b);
    });
    std::vector<bool> visible(mounts.size(), false);
    for (std::size_t k = 0; k < by_point.size(); ++k) {
        visible[by_point[k]] = k + 1 == by_point.size() || mounts[by_point[k + 1]].mount_point !=
                                                               mounts[by_point[k]].mount_point;
    }
    return visible;
}

// Where a mount stands among all: mounts of one file system share the first
// fields (its device number, or its pool for ZFS datasets; a mount without a
// known number is one of its own), and within a file system "/" comes first,
// then the mounts of its own root, then the others, each shortest first and
// the earlier line on a tie.
struct MountOrder {
    bool pooled = false;
    std::string_view pool;
    std::size_t unnumbered = 0;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    bool away_from_root = false;
    bool bound_folder = false;
    std::size_t length = 0;
    std::size_t index = 0;

    auto file_system() const { return std::tie(pooled, pool, unnumbered, major, minor); }
    auto key() const {
        return std::tie(pooled, pool, unnumbered, major, minor, away_from_root, bound_folder,
                        length, index);
    }
};

MountOrder order_of(const MountEntry& mount, std::size_t index) {
    MountOrder order;
    order.pooled = mount.file_system == "zfs";
    if (order.pooled) {
        order.pool = std::string_view(mount.source).substr(0, mount.source.find('/'));
    } else if (!mount.device_known) {
        order.unnumbered = index + 1;
    } else {
        order.major = mount.major;
        order.minor = mount.minor;
    }
    order.away_from_root = !mount.is_root();
    order.bound_folder = !mount.own_root;
    order.length = mount.mount_point.size();
    order.index = index;
    return order;
}

// Letters go first to the kinds a user misses most.
int letter_rank(std::uint32_t type) {
    switch (type) {
        case drive_code::FIXED:
            return 0;
        case drive_code::REMOVABLE:
        case drive_code::CDROM:
            return 1;
        case drive_code::REMOTE:
            return 2;
        case drive_code::RAMDISK:
            return 3;
        default:
            return 4;
    }
}

}  // namespace

bool is_on_block_device(const MountEntry& mount, const DeviceFacts& device) {
    return !device.kernel_name.empty() || mount.has_device_number();
}

bool is_machinery_by_name(const MountEntry& mount) {
    return !mount.is_root() &&
           (is_system_mount(mount) || is_store_or_hidden_place(mount.mount_point));
}

Place place_of(const MountEntry& mount, const SystemLayout& layout) {
    const std::string_view point = mount.mount_point;
    if (mount.is_root()) {
        return Place::OPEN;
    }
    if (is_machinery_by_name(mount) ||
        (!layout.is_plain() && is_machinery_of_layout(mount, layout))) {
        return Place::MACHINERY;
    }
    return is_at_or_under_one_of(point, PRIVATE_VIEWS) ? Place::PRIVATE_VIEW : Place::OPEN;
}

bool names_device_by_source(const MountEntry& mount) {
    return is_one_of(std::string_view(mount.file_system), DISK_FILE_SYSTEMS);
}

bool is_sd_card(const DeviceFacts& device) {
    return device.kernel_name.starts_with("mmcblk") && device.mmc_type == SD_CARD;
}

bool is_efi_system_partition(const DeviceFacts& device) {
    const std::string_view type = device.partition_type;
    return std::equal(type.begin(), type.end(), EFI_SYSTEM_PARTITION_TYPE.begin(),
                      EFI_SYSTEM_PARTITION_TYPE.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == b;
                      });
}

std::optional<std::uint32_t> drive_kind(const MountEntry& mount, const DeviceFacts& device,
                                        const SystemLayout& layout) {
    if (!mount.is_root() && place_of(mount, layout) != Place::OPEN) {
        return std::nullopt;
    }
    return open_drive_kind(mount, device, layout);
}

bool needs_folder_check(const MountEntry& mount, const DeviceFacts& device) {
    return !mount.own_root && is_on_block_device(mount, device);
}

bool may_hang(const MountEntry& mount) {
    const std::string_view file_system = mount.file_system;
    if (is_fuse(file_system)) {
        return true;
    }
    return !(mount.has_device_number() || is_ram_file_system(file_system) ||
             is_one_of(file_system, DISK_FILE_SYSTEMS));
}

std::uint32_t type_as_answered(const MountEntry& mount, std::uint32_t type, bool answered) {
    return mount.marked_deleted && !answered ? drive_code::NO_ROOT_DIR : type;
}

std::span<const std::size_t> FileSystems::of(std::size_t file_system) const {
    const std::size_t begin = file_system == 0 ? 0 : ends[file_system - 1];
    return std::span<const std::size_t>(mounts).subspan(begin, ends[file_system] - begin);
}

FileSystems group_file_systems(const std::vector<MountEntry>& mounts, const SystemLayout& layout) {
    const std::vector<bool> visible = visible_mounts(mounts);
    std::vector<MountOrder> order;
    order.reserve(mounts.size());
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (visible[i]) {
            order.push_back(order_of(mounts[i], i));
            // A private view of its own root counts as one more bound folder.
            order.back().bound_folder =
                order.back().bound_folder ||
                (is_at_or_under_one_of(mounts[i].mount_point, PRIVATE_VIEWS) &&
                 place_of(mounts[i], layout) == Place::PRIVATE_VIEW);
        }
    }
    std::sort(order.begin(), order.end(),
              [](const MountOrder& a, const MountOrder& b) { return a.key() < b.key(); });
    FileSystems file_systems;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && order[end].file_system() == order[start].file_system()) {
            ++end;
        }
        const bool has_own_root = !order[start].bound_folder;
        const std::size_t before = file_systems.mounts.size();
        for (std::size_t k = start; k < end; ++k) {
            // A file system whose own root is only mounted in the system's
            // places is machinery wherever else it is bound.
            if (has_own_root && order[k].bound_folder) {
                break;
            }
            if (place_of(mounts[order[k].index], layout) == Place::OPEN) {
                file_systems.mounts.push_back(order[k].index);
            }
        }
        if (file_systems.mounts.size() > before) {
            file_systems.ends.push_back(file_systems.mounts.size());
        }
        start = end;
    }
    return file_systems;
}

std::optional<Representative> representative(const std::vector<MountEntry>& mounts,
                                             std::span<const std::size_t> candidates,
                                             const DeviceFacts& device,
                                             const SystemLayout& layout) {
    if (candidates.empty()) {
        return std::nullopt;
    }
    // The EFI system partition is hidden wherever it is bound. The place of
    // every candidate is open already.
    const auto kind = open_drive_kind(mounts[candidates.front()], device, layout);
    if (!kind) {
        return std::nullopt;
    }
    Representative chosen{.type = *kind};
    for (const std::size_t mount : candidates) {
        chosen.mounts.push_back(mount);
        if (!needs_folder_check(mounts[mount], device)) {
            break;
        }
    }
    return chosen;
}

std::vector<ChosenDrive> choose_drives(const std::vector<MountEntry>& mounts,
                                       const FileSystems& file_systems,
                                       std::vector<DeviceFacts> devices,
                                       const SystemLayout& layout) {
    std::vector<ChosenDrive> drives;
    drives.reserve(file_systems.size());
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        if (auto at = representative(mounts, file_systems.of(k), devices[k], layout)) {
            // Android keeps no udev records; its volume daemon names a card's
            // view by the volume's UUID, which is what udev would say.
            const MountEntry& shown = mounts[at->mounts.front()];
            if (devices[k].uuid.empty() && is_android_card(shown, layout)) {
                devices[k].uuid = last_name(shown.mount_point);
            }
            drives.push_back({std::move(*at), std::move(devices[k])});
        }
    }
    return drives;
}

std::vector<ChosenDrive> drop_bound_files(std::vector<ChosenDrive> drives,
                                          const std::vector<bool>& single_file) {
    const auto is_single_file = [&single_file](std::size_t mount) {
        return mount < single_file.size() && single_file[mount];
    };
    for (ChosenDrive& drive : drives) {
        std::vector<std::size_t>& at = drive.at.mounts;
        at.erase(at.begin(), std::find_if_not(at.begin(), at.end(), is_single_file));
        at.resize(std::min<std::size_t>(at.size(), 1));
    }
    std::erase_if(drives, [](const ChosenDrive& drive) { return drive.at.mounts.empty(); });
    return drives;
}

DriveLetters assign_letters(const std::vector<MountEntry>& mounts,
                            const std::vector<ChosenDrive>& drives) {
    DriveLetters letters;
    std::vector<std::size_t> order;
    order.reserve(drives.size());
    for (std::size_t k = 0; k < drives.size(); ++k) {
        if (mounts[drives[k].mount()].is_root() && !letters['C' - 'A']) {
            letters['C' - 'A'] = k;
        } else {
            order.push_back(k);
        }
    }
    const auto by_point = [&](std::size_t a, std::size_t b) {
        return mounts[drives[a].mount()].mount_point < mounts[drives[b].mount()].mount_point;
    };
    std::sort(order.begin(), order.end(), by_point);
    constexpr std::size_t FREE_LETTERS = 'Z' - 'D' + 1;
    if (order.size() > FREE_LETTERS) {
        std::stable_sort(order.begin(), order.end(), [&drives](std::size_t a, std::size_t b) {
            return letter_rank(drives[a].type()) < letter_rank(drives[b].type());
        });
        order.resize(FREE_LETTERS);
        std::sort(order.begin(), order.end(), by_point);
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        letters['D' - 'A' + k] = order[k];
    }
    return letters;
}

}  // namespace drivlet
