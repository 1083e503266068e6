// Short spellings of parsed mounts and layouts for the mount rules' and the plan's tables.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "drives/linux/mount_table_linux.hpp"
#include "drives/linux/system_layout_linux.hpp"

namespace drivlet::testing {

// A mount of a file system's own root.
inline MountEntry mounted(std::string point, std::string type, std::string source = "none",
                          std::uint32_t major = 0, std::uint32_t minor = 0) {
    return {.mount_point = std::move(point),
            .file_system = std::move(type),
            .source = std::move(source),
            .major = major,
            .minor = minor};
}

// A mount of one of a file system's folders (mountinfo's fourth field is not
// "/"): a bind mount, a btrfs subvolume.
inline MountEntry folder_mounted(std::string point, std::string type, std::string source = "none",
                                 std::uint32_t major = 0, std::uint32_t minor = 0) {
    MountEntry mount = mounted(std::move(point), std::move(type), std::move(source), major, minor);
    mount.own_root = false;
    return mount;
}

inline const SystemLayout ANDROID{.android = true};

}  // namespace drivlet::testing
