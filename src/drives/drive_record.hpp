#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_type.hpp"

namespace drivlet {

// What the platform told about a volume whose query succeeded.
struct VolumeInfo {
    std::string label;
    std::string file_system;
    std::uint32_t serial = 0;
    std::uint32_t max_component_length = 0;
    std::uint32_t flags = 0;
};

// One present drive letter; an absent volume means its query failed.
struct DriveRecord {
    char letter = 'A';
    std::string root_path;
    DriveType drive_type = DriveType::Unknown;
    std::optional<VolumeInfo> volume;
};

// The label as both reports show it: "<No Label>" for an empty one.
std::string display_label(const VolumeInfo& volume);

// Eight upper-case hexadecimal digits with a colon after the fourth.
std::string format_serial(std::uint32_t serial);

}  // namespace drivlet
