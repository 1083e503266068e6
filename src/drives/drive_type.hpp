// The kind of a drive, with the name and colour every report shows it in.
#pragma once

#include <cstdint>
#include <string_view>

#include "style/color.hpp"

namespace drivlet {

// The kind of a drive. The first seven are the platform's drive-type codes 0
// to 6, in that order (the code is what the drive-type query answers); Other
// stands for every larger code.
enum class DriveType : std::uint8_t {
    Unknown,    // 0, DRIVE_UNKNOWN
    Invalid,    // 1, DRIVE_NO_ROOT_DIR: the root folder is gone
    Removable,  // 2, DRIVE_REMOVABLE
    Fixed,      // 3, DRIVE_FIXED
    Network,    // 4, DRIVE_REMOTE
    CdRom,      // 5, DRIVE_CDROM
    RamDisk,    // 6, DRIVE_RAMDISK
    Other,      // 7 and above
};

// The drive type of a drive-type code, and the code of a drive type (7 for
// Other, the first code it stands for).
DriveType from_code(std::uint32_t code);
std::uint32_t to_code(DriveType type);
std::string_view display_name(DriveType type);
Color color(DriveType type);

}  // namespace drivlet
