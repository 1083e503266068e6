// The Linux choice of drives as pure steps: file systems, the plan, the letters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drives/drive_type.hpp"
#include "drives/linux/device_facts_linux.hpp"
#include "drives/linux/mount_table_linux.hpp"
#include "drives/linux/system_layout_linux.hpp"

namespace drivlet {

// The platform reads the mount table and its layout, groups the mounts into
// file systems, gathers each file system's facts, plans, makes the planned
// calls within the budget, and letters what the calls left standing. Every
// step here is a pure function of what the steps before it gave.

// Every visible mount (not hidden by a later mount on the same point),
// grouped by file system: mounts that share a device number (bind mounts,
// btrfs subvolumes) or a ZFS pool are one file system. Within one, "/" comes
// first, then the mounts of its own root, then the others, each shortest
// first and the earlier line on a tie. Every mount is grouped before any is
// judged, so that a file system's place is chosen from all its mounts.
struct FileSystems {
    std::vector<std::size_t> mounts;    // indices into the mount list
    std::vector<std::size_t> ends;      // where each file system's run of mounts ends
    std::vector<std::size_t> standing;  // the mounts each may stand at as a drive, best first
    std::vector<std::size_t> standing_ends;
    // The file systems that hold a layer of the root, or are the physical
    // root an image-based system's root is a view of: C:'s disk, whose mounts
    // take no letter. Sorted.
    std::vector<std::size_t> root_layers;
    std::size_t root = NONE;            // the file system mounted at "/"
    std::vector<std::size_t> by_point;  // the visible mounts, by mount point

    static constexpr std::size_t NONE = ~std::size_t{0};

    std::size_t size() const { return ends.size(); }
    std::span<const std::size_t> of(std::size_t file_system) const;
    // The file system a mount shows; NONE for a hidden mount.
    std::size_t of_mount(std::size_t mount) const;
    bool is_root_layer(std::size_t file_system) const;
    // Where it may stand as an ordinary drive: the mounts of its own root
    // whose place is open, or, without any mount of its own root, its bind
    // mounts whose place is open. None when the system's places hold every
    // mount of its own root: it is machinery wherever else it is bound.
    std::span<const std::size_t> may_stand_at(std::size_t file_system) const;
};
FileSystems group_file_systems(const std::vector<MountEntry>& mounts, const SystemLayout& layout);

// The file system that holds a path: that of the mount of a whole file system
// with the longest mount point at or above it. The root's counts only when no
// other does.
std::optional<std::size_t> file_system_holding(const std::vector<MountEntry>& mounts,
                                               const FileSystems& file_systems,
                                               std::string_view path);

// What the machine says of one file system, gathered once before the plan.
struct FileSystemFacts {
    DeviceFacts device;
    // The file system's type as a user knows it, where its mount shows
    // another (Android shows a card through a view of a type of its own);
    // empty for the mount's own.
    std::string file_system;
    // It holds the image of a layer of the root: a live system's boot medium.
    bool boot_medium = false;
};

// A call made within the budget: whether a bind mount's mount point is a
// folder, or the volume query of a mount.
enum class CallKind : std::uint8_t { FOLDER_CHECK, VOLUME_QUERY };

struct PlannedCall {
    CallKind kind = CallKind::VOLUME_QUERY;
    std::size_t mount = 0;
    // The mount that may hang at or above the call's mount point, the mount
    // itself included: every call beneath one is made by the helper process
    // of that mount. Nothing: the call cannot hang, and is made in line.
    std::optional<std::size_t> beneath;
    // A helper making the call may outlast SIGKILL: a FUSE file system, other
    // than the root, is at or above its mount point. The root is left out:
    // this program was just loaded through it.
    bool outlasts_kill = false;

    bool operator==(const PlannedCall&) const = default;
};

// One mount a drive may stand at, with the calls it needs (indices into the
// plan's calls).
struct Standing {
    std::size_t mount = 0;
    std::optional<std::size_t> folder_check;
    std::size_t volume_query = 0;
};

// A file system that is a drive: the mounts it may stand at, best first (it
// stands at the first one that is no bound single file, and all but the last
// need their folder check), its kind, and its kind when its volume does not
// answer.
struct PlannedDrive {
    std::size_t file_system = 0;
    std::vector<Standing> at;
    DriveType kind = DriveType::Unknown;
    DriveType kind_when_unanswered = DriveType::Unknown;
    int letter_rank = 0;
};

struct DrivePlan {
    std::vector<PlannedDrive> drives;
    std::vector<PlannedCall> calls;
};

// Which file systems are drives, where they may stand and which calls they
// need; facts[k] are the facts of file system k. The root is C:'s; a layer of
// the root is no drive; a live system's boot medium is one, at its shortest
// mount point wherever that is; any other stands where it may, of the kind
// its facts show at its first mount.
DrivePlan plan_drives(const std::vector<MountEntry>& mounts, const SystemLayout& layout,
                      const FileSystems& file_systems, const std::vector<FileSystemFacts>& facts);

// A drive that got a letter: which of the plan's drives, at which standing.
struct Lettered {
    std::size_t drive = 0;
    std::size_t standing = 0;

    bool operator==(const Lettered&) const = default;
};
using DriveLetters = std::array<std::optional<Lettered>, 26>;

// Each drive at its first standing that is no bound single file
// (single_file[c] says so of folder check c, as it answered; one that did not
// answer leaves its mount standing); a drive that stands nowhere is dropped.
// The root is C:; the rest take D: onwards in mount-point order. When they
// are more than the letters, the lower letter rank gets a letter first.
DriveLetters letter_drives(const std::vector<MountEntry>& mounts, const DrivePlan& plan,
                           const std::vector<bool>& single_file);

}  // namespace drivlet
