#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "drives/device_facts_linux.hpp"
#include "drives/mount_table_linux.hpp"

namespace drivlet {

// How the mounts of a Linux machine become drives: a letter goes to what
// Windows would give one to, seen from the user's chair (the disks and
// partitions they keep files on, removable media, optical discs, network
// shares and the host's shared folders, RAM disks they made), never to the
// system's own machinery.

// The folder itself, or a path that starts with it followed by "/".
bool is_at_or_under(std::string_view path, std::string_view folder);

// The machinery that a mount's place, file system or source shows, without
// asking anything of its device.
bool is_machinery_by_name(const MountEntry& mount);

// Drive or not, and which kind: nothing for the system's machinery, otherwise
// the drive-type code. The root is always a drive.
std::optional<std::uint32_t> drive_kind(const MountEntry& mount, const DeviceFacts& device);

// A file system on a block device: one found in the device records, or one
// whose device number names a device.
bool is_on_block_device(const MountEntry& mount, const DeviceFacts& device);

struct ChosenDrive {
    std::size_t mount;  // index into the mount list
    std::uint32_t type;
    // The mount whose device facts were asked while choosing: the same for
    // every mount of the file system, and already known under this index.
    std::size_t device_asked;
};

// What the choice asks of the system: a mount's device facts (the same for
// every mount of one file system), and whether a mount point is a folder,
// which is asked within the volume queries' time bound.
struct MountQuestions {
    std::function<const DeviceFacts&(std::size_t mount)> device;
    std::function<bool(const MountEntry& mount)> is_folder;
};

// One drive per file system, at its representative mount, in no set order.
std::vector<ChosenDrive> choose_drives(const std::vector<MountEntry>& mounts,
                                       const MountQuestions& ask);

// Letters A: to Z:. The root is C:; the rest take D: onwards in mount-point
// order. When they are more than the letters, fixed drives get letters first,
// then removable media and optical discs, network shares, RAM disks and the
// unknown ones.
using DriveLetters = std::array<std::optional<ChosenDrive>, 26>;
DriveLetters assign_letters(const std::vector<MountEntry>& mounts, std::vector<ChosenDrive> drives);

}  // namespace drivlet
