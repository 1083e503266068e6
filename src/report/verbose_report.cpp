// The verbose report: a block per drive, with the file-system flags decoded.
#include "report/verbose_report.hpp"

#include <string>

#include "style/styled_text.hpp"

namespace drivlet {
namespace {

// Every field but the Drive line sits two blanks in; drive_typed writes the Drive line with an
// empty indent.
constexpr std::string_view FIELD_INDENT = "  ";

// indent, the label bold in the drive's colour, ": ", the value in that colour.
std::string field_line(std::string_view indent, std::string_view label, std::string_view value,
                       Color drive_color) {
    // Label and value are rendered separately, so the ": " between them and the newline carry no
    // style.
    return std::string(indent) + bold(label).set_foreground(drive_color).rendered() + ": " +
           colored(value, drive_color).rendered() + "\n";
}

// Gives "None" when no bit from FS_FLAG_NAMES is set, even if other bits are; case-sensitive plus
// Unicode names gives "Case Sensitive, Unicode Names".
std::string joined_flag_names(std::uint32_t flags) {
    const std::vector<std::string_view> names = decode_fs_flags(flags);
    if (names.empty()) {
        return "None";
    }
    std::string joined;
    for (const std::string_view name : names) {
        // A separator goes before every name except the first.
        if (!joined.empty()) {
            joined += ", ";
        }
        joined += name;
    }
    return joined;
}

}  // namespace

// Tests each table bit in order; bits missing from FS_FLAG_NAMES are dropped, and 0 yields an
// empty vector.
std::vector<std::string_view> decode_fs_flags(std::uint32_t flags) {
    std::vector<std::string_view> names;
    for (const auto& [bit, name] : FS_FLAG_NAMES) {
        if ((flags & bit) != 0) {
            names.push_back(name);
        }
    }
    return names;
}

void VerboseReport::write_heading() {
    // The title and its rule, a fixed text, go out together.
    out_.write("Windows Drive Information\n========================\n");
}

void VerboseReport::drive_typed(const DriveRecord& record) {
    const Color drive_color = color(record.drive_type);
    // The blank line parts this drive's block from the heading or from the previous drive's block.
    out_.write("\n");
    out_.write(field_line("", "Drive", record.root_path, drive_color));
    out_.write(field_line(FIELD_INDENT, "Type", display_name(record.drive_type), drive_color));
}

void VerboseReport::drive_done(const DriveRecord& record) {
    // Drive and Type are already on screen from drive_typed; one red line stands in for the five
    // volume fields.
    if (!record.volume) {
        out_.write(std::string(FIELD_INDENT) +
                   colored("Volume information unavailable (drive may not be ready)", Color::Red)
                       .rendered() +
                   "\n");
        return;
    }
    const VolumeInfo& volume = *record.volume;
    // The colour comes from the type, as in drive_typed, so the whole block matches.
    const Color drive_color = color(record.drive_type);
    out_.write(field_line(FIELD_INDENT, "Volume Label", display_label(volume), drive_color));
    out_.write(field_line(FIELD_INDENT, "File System", volume.file_system, drive_color));
    out_.write(
        field_line(FIELD_INDENT, "Serial Number", format_serial(volume.serial), drive_color));
    out_.write(field_line(FIELD_INDENT, "Max Component Length",
                          std::to_string(volume.max_component_length), drive_color));
    out_.write(field_line(FIELD_INDENT, "File System Flags", joined_flag_names(volume.flags),
                          drive_color));
}

}  // namespace drivlet
