// Reading the kernel's mount tables: a parsed mount, mountinfo and /proc/mounts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drivlet {

// One mount, as the kernel lists it, with its octal escapes undone.
struct MountEntry {
    std::string mount_point;
    // Whether the file system's own root is mounted there (mountinfo's fourth
    // field is "/"), rather than a folder of it: a bind mount or a subvolume.
    bool own_root = true;
    std::string file_system;
    std::string source;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    // /proc/mounts gives no device numbers: each such mount counts as a file
    // system of its own.
    bool device_known = true;
    // The mount point ends in the kernel's mark of a removed folder,
    // " (deleted)"; a folder may also really be named so.
    bool marked_deleted = false;
    // The file system's own options, as the kernel lists them (still
    // escaped): an overlay's layers, a FUSE mount's owner. A view into the
    // text the mount was parsed from, which outlives the mount: most mounts'
    // options are never read, and a run need not copy them all.
    std::string_view super_options;

    // The device number names a device of the kernel's; major 0 is the
    // anonymous number of a file system without one (tmpfs, NFS, btrfs).
    bool has_device_number() const { return device_known && major != 0; }

    bool is_root() const { return mount_point.size() == 1 && mount_point[0] == '/'; }

    // major:minor, as /sys/dev/block and /run/udev/data name devices.
    std::string device_number() const {
        return std::to_string(major) + ":" + std::to_string(minor);
    }
};

// The pool of a ZFS dataset: its source's text before the first "/". The
// datasets of one pool are one file system, and the pool's name is its label.
inline std::string_view zfs_pool(const MountEntry& mount) {
    return std::string_view(mount.source).substr(0, mount.source.find('/'));
}

std::string unescape_mount_field(std::string_view field);

// Every value of one of a mount's own options (lowerdir for lowerdir=...),
// unescaped; an option the kernel repeats (lowerdir+=) gives one each.
std::vector<std::string> option_values(const MountEntry& mount, std::string_view key);

// A line of /proc/self/mountinfo, nothing when it is malformed. The mount's
// options stay a view into the line.
std::optional<MountEntry> parse_mountinfo_line(std::string_view line);
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// /proc/mounts, for when mountinfo cannot be read.
std::vector<MountEntry> parse_proc_mounts(std::string_view text);

}  // namespace drivlet
