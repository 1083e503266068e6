#pragma once
// Short spellings of parsed mounts and layouts for the mount rules' tables.

#include <cstdint>
#include <string>
#include <utility>

#include "drives/mount_table_linux.hpp"
#include "drives/system_layout_linux.hpp"

namespace drivlet::testing {

inline MountEntry mounted(std::string point, std::string type, std::string source = "none",
                          std::uint32_t major = 0) {
    return {.mount_point = std::move(point),
            .file_system = std::move(type),
            .source = std::move(source),
            .major = major};
}

inline const SystemLayout ANDROID{.android = true};

}  // namespace drivlet::testing
