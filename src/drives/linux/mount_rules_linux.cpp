// Which mounts are drives, of which kind: the judgments of one mount or file system.
#include "drives/linux/mount_rules_linux.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "drives/linux/mount_names_linux.hpp"

namespace drivlet {
namespace {

// Places whose mounts belong to the system, matched at or under the mount
// point (never against the folder a bind mount shows).
constexpr std::array<std::string_view, 26> SYSTEM_PLACES = {
    "/proc",         // the kernel's process interface
    "/sys",          // the kernel's device interface
    "/dev",          // device nodes and their helper file systems
    "/run",          // runtime state (but for removable media, below)
    "/var/run",      // the same, by its older name
    "/var/lock",     // lock files, /run/lock by its older name
    "/lib/init/rw",  // runtime state of systems older than /run
    // The operating system's own folders: the system itself, or a host's,
    // bound into a container (its kernel modules, its libraries).
    "/bin",                 // programs
    "/sbin",                // the administrator's programs
    "/lib",                 // libraries, and the kernel's modules at /lib/modules
    "/lib32",               // 32-bit libraries
    "/lib64",               // 64-bit libraries
    "/libx32",              // x32 libraries
    "/usr",                 // programs, libraries and their data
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
constexpr std::array<std::string_view, 3> SYSTEM_STORES = {
    "/etc",                     // configuration: a cluster's store, bound files
    "/sysroot",                 // the physical root of ostree and composefs systems
    "/mnt/stateful_partition",  // ChromeOS's writable partition, and all it holds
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

// The folders of a user, each named by its owner: what is mounted at or
// under one is named by the user (a stick's label, a folder's name), so no
// rule by name applies there, only those by type.
constexpr std::array<std::string_view, 3> USER_PLACES = {
    "/home/",       // home folders
    "/media/",      // removable media, per user
    "/run/media/",  // removable media, per user, on newer desktops
};

// The name of a runtime folder: a RAM disk at <anything>/run or
// <anything>/var/run is a host's runtime folder, bound into a container.
constexpr std::string_view RUNTIME_FOLDER = "run";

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

// At or under a user's own folder: /home/<user>, /media/<user>,
// /run/media/<user>, for a user whose name is not hidden.
bool in_user_place(std::string_view point) {
    for (const std::string_view place : USER_PLACES) {
        if (point.size() > place.size() && point.starts_with(place) && point[place.size()] != '.') {
            return true;
        }
    }
    return false;
}

// One of the parts that make a path machinery wherever it stands. Asked of
// every mount: a part begins at a slash, and the letter after it tells most
// of them apart before the rest is compared.
bool has_system_path_part(std::string_view point) {
    for (std::size_t slash = point.find('/'); slash != std::string_view::npos;
         slash = point.find('/', slash + 1)) {
        const std::string_view rest = point.substr(slash);
        if (std::any_of(SYSTEM_PATH_PARTS.begin(), SYSTEM_PATH_PARTS.end(),
                        [rest](std::string_view part) {
                            return rest.size() >= part.size() && rest[1] == part[1] &&
                                   rest.starts_with(part);
                        })) {
            return true;
        }
    }
    return false;
}

// Configuration and image stores, and the places of the system's patterns.
bool is_store(std::string_view point) {
    return is_at_or_under_one_of(point, SYSTEM_STORES) ||
           std::any_of(
               SYSTEM_PATTERNS.begin(), SYSTEM_PATTERNS.end(),
               [point](std::string_view pattern) { return matches_at_or_under(point, pattern); });
}

// Scratch space by its name: a RAM disk at a hidden folder (/mnt/.psplash,
// a boot splash's), or at a runtime folder's name, or a folder bound there.
// A disk, a card or a share is never hidden by the name of its folder.
bool is_scratch_by_name(const MountEntry& mount) {
    const std::string_view name = last_name(mount.mount_point);
    const bool ram = is_ram_file_system(mount.file_system);
    return (ram && name.starts_with('.')) || (name == RUNTIME_FOLDER && (ram || !mount.own_root));
}

// Machinery by what the mount is, wherever it stands: the machinery's file
// systems, AppImage images, Docker's thin volumes.
bool is_machinery_by_kind(const MountEntry& mount) {
    const std::string_view file_system = mount.file_system;
    return is_one_of(file_system, MACHINERY_FILE_SYSTEMS) ||
           (file_system.starts_with("fuse.") && file_system.ends_with(APPIMAGE_TYPE_END)) ||
           mount.source.starts_with(DOCKER_THIN_VOLUMES);
}

// Machinery by where it stands: the system's places and stores, a kubelet's
// or a runtime's folders wherever they are, AppImage mount points, scratch.
bool is_machinery_by_place(const MountEntry& mount) {
    const std::string_view point = mount.mount_point;
    if (is_at_or_under_one_of(point, SYSTEM_PLACES) && !point.starts_with(REMOVABLE_MEDIA)) {
        return true;
    }
    return has_system_path_part(point) || point.starts_with(APPIMAGE_PLACE) || is_store(point) ||
           is_scratch_by_name(mount);
}

// An SD card, which the kernel never marks removable.
bool is_sd_card(const DeviceFacts& device) {
    return device.kernel_name.starts_with("mmcblk") && device.mmc_type == SD_CARD;
}

// The EFI system partition, by its partition type.
bool is_efi_system_partition(const DeviceFacts& device) {
    const std::string_view type = device.partition_type;
    return std::equal(type.begin(), type.end(), EFI_SYSTEM_PARTITION_TYPE.begin(),
                      EFI_SYSTEM_PARTITION_TYPE.end(), [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) == b;
                      });
}

// A file system on a block device: one found in the device records, or one
// whose device number names a device.
bool is_on_block_device(const MountEntry& mount, const DeviceFacts& device) {
    return !device.kernel_name.empty() || mount.has_device_number();
}

// The machinery that a mount's file system, source or place shows, without
// asking anything of its device or of the other mounts. In a user's own
// folders only the file system and source tell.
bool is_machinery_by_name(const MountEntry& mount) {
    return !mount.is_root() && (is_machinery_by_kind(mount) || (!in_user_place(mount.mount_point) &&
                                                                is_machinery_by_place(mount)));
}

// A file system that none of the tables name: only such a one may be typed by
// its source's text.
bool in_no_table(std::string_view file_system) {
    return !is_one_of(file_system, MACHINERY_FILE_SYSTEMS) &&
           !is_one_of(file_system, NETWORK_FILE_SYSTEMS) &&
           !is_one_of(file_system, HOST_SHARE_FILE_SYSTEMS) &&
           !is_one_of(file_system, DISK_FILE_SYSTEMS) &&
           !is_one_of(file_system, STACKED_FILE_SYSTEMS) && !is_ram_file_system(file_system);
}

// A disk a user plugs in: the kernel's removable flag, or a disk on USB,
// whose flag some sticks leave unset.
bool is_plugged_in(const DeviceFacts& device) {
    return device.removable || device.bus == "usb";
}

// The kind of a file system shown at this mount: the first that fits.
DriveType kind_by_facts(const MountEntry& mount, const DeviceFacts& device,
                        const SystemLayout& layout) {
    const std::string_view file_system = mount.file_system;
    // An optical drive is one by its device; a disc's format on a stick (a
    // live system's image written to it) is the stick's, and on a file (a
    // mounted image) a disc's, as Windows mounts one.
    const bool optical_format = file_system == "iso9660" || file_system == "udf";
    if (device_named(device, "sr") || (optical_format && !is_plugged_in(device))) {
        return DriveType::CdRom;
    }
    if (is_ram_file_system(file_system) || device_named(device, "ram") ||
        device_named(device, "zram")) {
        return DriveType::RamDisk;
    }
    // A source's text types only a file system no table knows, never the
    // root's: an overlay root's source may read "overlayfs:/overlay".
    if (is_one_of(file_system, NETWORK_FILE_SYSTEMS) ||
        is_one_of(file_system, HOST_SHARE_FILE_SYSTEMS) ||
        (!mount.is_root() && in_no_table(file_system) && names_remote_share(mount.source))) {
        return DriveType::Network;
    }
    // Windows never calls its system drive removable, even on an SD card.
    if ((!mount.is_root() && (is_plugged_in(device) || is_sd_card(device))) ||
        is_android_card(mount, layout)) {
        return DriveType::Removable;
    }
    if (mount.is_root() || is_on_block_device(mount, device) ||
        is_android_internal_storage(mount, layout) || is_one_of(file_system, DISK_FILE_SYSTEMS) ||
        is_one_of(file_system, STACKED_FILE_SYSTEMS)) {
        return DriveType::Fixed;
    }
    return DriveType::Unknown;
}

}  // namespace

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

std::optional<DriveType> kind_of(const MountEntry& mount, const DeviceFacts& device,
                                 const SystemLayout& layout) {
    // The EFI system partition is hidden wherever it is bound.
    if (!mount.is_root() && is_efi_system_partition(device)) {
        return std::nullopt;
    }
    return kind_by_facts(mount, device, layout);
}

DriveType kind_when_unanswered(const MountEntry& mount, DriveType kind) {
    return mount.marked_deleted ? DriveType::Invalid : kind;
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

bool may_outlast_kill(const MountEntry& mount) {
    return is_fuse(mount.file_system) || mount.file_system == "virtiofs";
}

int letter_rank(DriveType kind, const MountEntry& mount) {
    // What the kernel vouches for first: a FUSE server names its own type
    // (any user may mount one that claims to be a pool of disks), and one
    // that a user mounted (user_id= other than 0) comes last.
    int vouched = 0;
    if (is_fuse(mount.file_system)) {
        const std::vector<std::string> owner = option_values(mount, "user_id");
        vouched = !owner.empty() && owner.front() != "0" ? 2 : 1;
    }
    int by_kind = 4;
    switch (kind) {
        case DriveType::Fixed:
            by_kind = 0;
            break;
        case DriveType::Removable:
        case DriveType::CdRom:
            by_kind = 1;
            break;
        case DriveType::Network:
            by_kind = 2;
            break;
        case DriveType::RamDisk:
            by_kind = 3;
            break;
        default:
            break;
    }
    return vouched * 5 + by_kind;
}

}  // namespace drivlet
