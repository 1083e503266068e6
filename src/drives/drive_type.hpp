#pragma once

#include <cstdint>
#include <string_view>

#include "style/color.hpp"

namespace drivlet {

// The platform's drive-type codes, as its drive-type query answers them.
namespace drive_code {
inline constexpr std::uint32_t UNKNOWN = 0;
inline constexpr std::uint32_t NO_ROOT_DIR = 1;  // the mount point is gone
inline constexpr std::uint32_t REMOVABLE = 2;
inline constexpr std::uint32_t FIXED = 3;
inline constexpr std::uint32_t REMOTE = 4;
inline constexpr std::uint32_t CDROM = 5;
inline constexpr std::uint32_t RAMDISK = 6;
}  // namespace drive_code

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
