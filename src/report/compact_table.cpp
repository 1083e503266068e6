#include "report/compact_table.hpp"

#include "style/styled_text.hpp"
#include "style/text_width.hpp"

namespace drivlet {
namespace {

constexpr std::size_t LABEL_BYTES_SHOWN = 20;
constexpr std::size_t LABEL_BYTES_KEPT = 17;

bool write_cells(OutputStream& out, const std::array<std::string, 5>& cells, Color row_color) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
        if (column > 0 && !out.write(" ")) {
            return false;
        }
        if (!colored(cells[column], row_color).render(out, TABLE_COLUMNS[column].width)) {
            return false;
        }
    }
    return out.write("\n");
}

}  // namespace

bool print_table_header(OutputStream& out) {
    for (std::size_t column = 0; column < TABLE_COLUMNS.size(); ++column) {
        if (column > 0 && !out.write(" ")) {
            return false;
        }
        if (!write_widened(out, TABLE_COLUMNS[column].header, TABLE_COLUMNS[column].width)) {
            return false;
        }
    }
    return out.write("\n" + std::string(60, '-') + "\n");
}

bool print_table_row(OutputStream& out, const DriveRecord& record) {
    const std::string type_name(display_name(record.drive_type));
    if (!record.volume) {
        return write_cells(out,
                           {record.root_path, "<Not Ready>", type_name, "<Unknown>", "<Unknown>"},
                           Color::Red);
    }
    const VolumeInfo& volume = *record.volume;
    return write_cells(out,
                       {record.root_path, cut_label(display_label(volume)), type_name,
                        volume.file_system, format_serial(volume.serial)},
                       color(record.drive_type));
}

std::string cut_label(std::string_view label) {
    if (label.size() <= LABEL_BYTES_SHOWN) {
        return std::string(label);
    }
    std::size_t kept = LABEL_BYTES_KEPT;
    // Back up to the start of the character that the cut would split.
    while (kept > 0 && (static_cast<unsigned char>(label[kept]) & 0xC0) == 0x80) {
        --kept;
    }
    return std::string(label.substr(0, kept)) + "...";
}

}  // namespace drivlet
