// The label and serial number as both reports show them.
#include "drives/drive_record.hpp"

namespace drivlet {

std::string display_label(const VolumeInfo& volume) {
    return volume.label.empty() ? std::string("<No Label>") : volume.label;
}

std::string format_serial(std::uint32_t serial) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "0000:0000";
    for (std::size_t digit = 0; digit < 8; ++digit) {
        const std::size_t position = digit < 4 ? digit : digit + 1;
        text[position] = DIGITS[(serial >> (28 - 4 * digit)) & 0xF];
    }
    return text;
}

}  // namespace drivlet
