#pragma once

#include <cstdint>
#include <string_view>

#include "style/color.hpp"

namespace drivlet {

// The kind of a drive: the platform's drive-type codes 0 to 6, and Other for
// every larger code.
enum class DriveType : std::uint8_t {
    Unknown,
    Invalid,
    Removable,
    Fixed,
    Network,
    CdRom,
    RamDisk,
    Other,
};

DriveType from_code(std::uint32_t code);
std::string_view display_name(DriveType type);
Color color(DriveType type);

}  // namespace drivlet
