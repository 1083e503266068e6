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
constexpr std::array<std::string_view, 40> MACHINERY_FILE_SYSTEMS = {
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
};

// AppImage programs mount their own image while they run.
constexpr std::string_view APPIMAGE_PLACE = "/tmp/.mount_";
constexpr std::string_view APPIMAGE_TYPE_END = ".AppImage";

// Docker's devicemapper storage: one thin volume per container layer.
constexpr std::string_view DOCKER_THIN_VOLUMES = "/dev/mapper/docker-";

// Shares of another machine.
constexpr std::array<std::string_view, 19> NETWORK_FILE_SYSTEMS = {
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
};

// A host's folders shared with its virtual machine or WSL: Windows shows
// them as network drives.
constexpr std::array<std::string_view, 7> HOST_SHARE_FILE_SYSTEMS = {
    "9p",                // WSL 2's drvfs, QEMU's shared folders
    "drvfs",             // WSL 1's Windows drives
    "vboxsf",            // VirtualBox shared folders
    "vmhgfs",            // VMware shared folders, in the kernel
    "fuse.vmhgfs-fuse",  // VMware shared folders, by FUSE
    "virtiofs",          // shared folders of QEMU and cloud VMs
    "fuse.vmware-hgfs",  // VMware shared folders, older tools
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

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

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

std::uint32_t drive_type_code(const MountEntry& mount, const DeviceFacts& device) {
    const std::string_view file_system = mount.file_system;
    if (file_system == "iso9660" || file_system == "udf" || device_named(device, "sr")) {
        return drive_code::CDROM;
    }
    if (file_system == "tmpfs" || file_system == "ramfs" || device_named(device, "ram") ||
        device_named(device, "zram")) {
        return drive_code::RAMDISK;
    }
    if (is_one_of(file_system, NETWORK_FILE_SYSTEMS) ||
        is_one_of(file_system, HOST_SHARE_FILE_SYSTEMS) || names_remote_share(mount.source)) {
        return drive_code::REMOTE;
    }
    if (device.removable || is_sd_card(device)) {
        return drive_code::REMOVABLE;
    }
    if (mount.is_root() || is_on_block_device(mount, device) ||
        is_one_of(file_system, DISK_FILE_SYSTEMS) || is_one_of(file_system, STACKED_FILE_SYSTEMS)) {
        return drive_code::FIXED;
    }
    return drive_code::UNKNOWN;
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

bool is_at_or_under(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool is_on_block_device(const MountEntry& mount, const DeviceFacts& device) {
    return !device.kernel_name.empty() || mount.has_device_number();
}

bool is_machinery_by_name(const MountEntry& mount) {
    const std::string_view point = mount.mount_point;
    if (mount.is_root()) {
        return false;
    }
    const bool system_place =
        std::any_of(SYSTEM_PLACES.begin(), SYSTEM_PLACES.end(),
                    [point](std::string_view place) { return is_at_or_under(point, place); });
    if (system_place && !point.starts_with(REMOVABLE_MEDIA)) {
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

std::optional<std::uint32_t> drive_kind(const MountEntry& mount, const DeviceFacts& device) {
    if (!mount.is_root() && (is_machinery_by_name(mount) || is_efi_system_partition(device))) {
        return std::nullopt;
    }
    return drive_type_code(mount, device);
}

bool needs_folder_check(const MountEntry& mount, const DeviceFacts& device) {
    return !mount.own_root && is_on_block_device(mount, device);
}

bool may_hang(const MountEntry& mount) {
    const std::string_view file_system = mount.file_system;
    if (is_fuse(file_system)) {
        return true;
    }
    return !(mount.has_device_number() || file_system == "tmpfs" || file_system == "ramfs" ||
             is_one_of(file_system, DISK_FILE_SYSTEMS));
}

std::uint32_t type_as_answered(const MountEntry& mount, std::uint32_t type, bool answered) {
    return mount.marked_deleted && !answered ? drive_code::NO_ROOT_DIR : type;
}

std::span<const std::size_t> FileSystems::of(std::size_t file_system) const {
    const std::size_t begin = file_system == 0 ? 0 : ends[file_system - 1];
    return std::span<const std::size_t>(mounts).subspan(begin, ends[file_system] - begin);
}

FileSystems group_file_systems(const std::vector<MountEntry>& mounts) {
    const std::vector<bool> visible = visible_mounts(mounts);
    std::vector<MountOrder> order;
    order.reserve(mounts.size());
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (visible[i]) {
            order.push_back(order_of(mounts[i], i));
        }
    }
    std::sort(order.begin(), order.end(), [](const MountOrder& a, const MountOrder& b) {
        return std::tie(a.pooled, a.pool, a.unnumbered, a.major, a.minor, a.away_from_root,
                        a.bound_folder, a.length,
                        a.index) < std::tie(b.pooled, b.pool, b.unnumbered, b.major, b.minor,
                                            b.away_from_root, b.bound_folder, b.length, b.index);
    });
    FileSystems file_systems;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        while (end < order.size() && order[end].file_system() == order[start].file_system()) {
            ++end;
        }
        const bool has_own_root = !order[start].bound_folder;
        const std::size_t before = file_systems.mounts.size();
        for (std::size_t k = start; k < end; ++k) {
            const MountEntry& mount = mounts[order[k].index];
            // A file system whose own root is only mounted in the system's
            // places is machinery wherever else it is bound.
            if (has_own_root && !mount.own_root) {
                break;
            }
            if (mount.is_root() || !is_machinery_by_name(mount)) {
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
                                             const DeviceFacts& device) {
    if (candidates.empty()) {
        return std::nullopt;
    }
    // The EFI system partition is hidden wherever it is bound.
    const auto kind = drive_kind(mounts[candidates.front()], device);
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
                                       std::vector<DeviceFacts> devices) {
    std::vector<ChosenDrive> drives;
    drives.reserve(file_systems.size());
    for (std::size_t k = 0; k < file_systems.size(); ++k) {
        if (auto at = representative(mounts, file_systems.of(k), devices[k])) {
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
