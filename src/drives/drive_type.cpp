// The kind of a drive, with the name and colour every report shows it in.
#include "drives/drive_type.hpp"

#include <array>

namespace drivlet {
namespace {

struct DriveTypeLook {
    std::string_view name;
    Color color;
};

// Indexed by DriveType, which is also the platform's code for the first seven.
constexpr std::array<DriveTypeLook, 8> DRIVE_TYPES = {{
    {"Unknown", Color::Red},
    {"Invalid", Color::Red},
    {"Removable", Color::Blue},
    {"Fixed", Color::Green},
    {"Network", Color::Yellow},
    {"CD-ROM", Color::White},
    {"RAM Disk", Color::Cyan},
    {"Other", Color::Magenta},
}};

}  // namespace

DriveType from_code(std::uint32_t code) {
    return code < static_cast<std::uint32_t>(DriveType::Other) ? static_cast<DriveType>(code)
                                                               : DriveType::Other;
}

std::uint32_t to_code(DriveType type) {
    return static_cast<std::uint32_t>(type);
}

std::string_view display_name(DriveType type) {
    return DRIVE_TYPES[static_cast<std::size_t>(type)].name;
}

Color color(DriveType type) {
    return DRIVE_TYPES[static_cast<std::size_t>(type)].color;
}

}  // namespace drivlet
