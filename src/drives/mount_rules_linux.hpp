#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "drives/device_facts_linux.hpp"
#include "drives/mount_table_linux.hpp"
#include "drives/system_layout_linux.hpp"

namespace drivlet {

// How the mounts of a Linux machine become drives: a letter goes to what
// Windows would give one to, seen from the user's chair (the disks and
// partitions they keep files on, removable media, optical discs, network
// shares and the host's shared folders, RAM disks they made), never to the
// system's own machinery. Read top to bottom: the mounts of each file system,
// then (with the device facts the platform gathered for it) its
// representative, then the bound single files dropped, then the letters.

// The folder itself, or a path that starts with it followed by "/". Asked of
// every mount against every place, so always inlined into the loops over the
// tables, and the second letter tells most places apart before the rest is
// compared.
[[gnu::always_inline]] inline bool is_at_or_under(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size() || (folder.size() > 1 && path[1] != folder[1])) {
        return false;
    }
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// A path at or under one of a table's folders.
template <std::size_t N>
bool is_at_or_under_one_of(std::string_view path, const std::array<std::string_view, N>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [path](std::string_view folder) { return is_at_or_under(path, folder); });
}

// One of a table's names.
template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// A RAM disk's file system.
inline bool is_ram_file_system(std::string_view file_system) {
    return file_system == "tmpfs" || file_system == "ramfs";
}

// The machinery that a mount's place, file system or source shows, without
// asking anything of its device or of the other mounts.
bool is_machinery_by_name(const MountEntry& mount);

// Where a mount stands: open to be a drive, the system's machinery, or a
// private view of a user's volume, which is shown where it is bound instead.
enum class Place { OPEN, MACHINERY, PRIVATE_VIEW };
Place place_of(const MountEntry& mount, const SystemLayout& layout);

// A file system that lives on a block device (btrfs and the like): only such
// a one may name its device by its source's name, when its device number is
// anonymous. Never tmpfs, a network or a FUSE file system, whose source text
// is whatever its owner chose.
bool names_device_by_source(const MountEntry& mount);

// An SD card, which the kernel never marks removable.
bool is_sd_card(const DeviceFacts& device);

// The EFI system partition, by its partition type.
bool is_efi_system_partition(const DeviceFacts& device);

// Drive or not, and which kind: nothing for the system's machinery, otherwise
// the drive-type code. The root is always a drive.
std::optional<std::uint32_t> drive_kind(const MountEntry& mount, const DeviceFacts& device,
                                        const SystemLayout& layout);

// A file system on a block device: one found in the device records, or one
// whose device number names a device.
bool is_on_block_device(const MountEntry& mount, const DeviceFacts& device);

// A bind mount of a file system on a block device stands only when its mount
// point is a folder: a bound single file (/etc/hosts in a container) is no
// drive.
bool needs_folder_check(const MountEntry& mount, const DeviceFacts& device);

// Whether asking this volume may hang: anything but a kernel file system on a
// block device (one with a device number, or a disk format, whose type only
// the kernel can give) or a RAM disk. FUSE always may, whatever device it
// names: its server chooses its source text and may sit on a loop device.
bool may_hang(const MountEntry& mount);

// The type a drive shows once its volume answered or not: the kernel marks a
// removed mount point " (deleted)", but a folder may really be named so, and
// only the answer tells them apart.
std::uint32_t type_as_answered(const MountEntry& mount, std::uint32_t type, bool answered);

// The mounts that may stand for each file system, best first: visible ones
// (not hidden by a later mount on the same point) that the system's places
// and names do not hide. Mounts that share a device number (bind mounts,
// btrfs subvolumes) or a ZFS pool are one file system; within one, "/" comes
// first, then the mounts of its own root, then the others, each shortest
// first and the earlier line on a tie. When a file system has mounts of its
// own root outside private views, only those may stand for it.
struct FileSystems {
    std::vector<std::size_t> mounts;  // indices into the mount list
    std::vector<std::size_t> ends;    // where each file system's run of mounts ends

    std::size_t size() const { return ends.size(); }
    std::span<const std::size_t> of(std::size_t file_system) const;
};
FileSystems group_file_systems(const std::vector<MountEntry>& mounts, const SystemLayout& layout);

// The representative of one file system: the mounts it may stand at, best
// first (all but perhaps the last are bind mounts of a block device, which
// stand only when their mount point is a folder), and its type.
struct Representative {
    std::vector<std::size_t> mounts;
    std::uint32_t type = 0;
};

// Nothing when the file system is no drive.
std::optional<Representative> representative(const std::vector<MountEntry>& mounts,
                                             std::span<const std::size_t> candidates,
                                             const DeviceFacts& device, const SystemLayout& layout);

// A drive: its representative, and the facts of its device, gathered once for
// its file system and carried along. Once its bound single files are dropped,
// it stands at one mount.
struct ChosenDrive {
    Representative at;
    DeviceFacts device;

    std::size_t mount() const { return at.mounts.front(); }
    std::uint32_t type() const { return at.type; }
};

// One drive per file system (devices[k] are the facts of file system k), in
// no set order.
std::vector<ChosenDrive> choose_drives(const std::vector<MountEntry>& mounts,
                                       const FileSystems& file_systems,
                                       std::vector<DeviceFacts> devices,
                                       const SystemLayout& layout);

// Each drive at its first mount that is no bound single file (single_file[m]
// says so of mount m, as its check answered); a drive whose every mount is
// one is dropped.
std::vector<ChosenDrive> drop_bound_files(std::vector<ChosenDrive> drives,
                                          const std::vector<bool>& single_file);

// Letters A: to Z:, each naming one of the drives by its index. The root is
// C:; the rest take D: onwards in mount-point order. When they are more than
// the letters, fixed drives get letters first, then removable media and
// optical discs, network shares, RAM disks and the unknown ones.
using DriveLetters = std::array<std::optional<std::size_t>, 26>;
DriveLetters assign_letters(const std::vector<MountEntry>& mounts,
                            const std::vector<ChosenDrive>& drives);

}  // namespace drivlet
