// The compact table: a header, a rule, and one row per drive in its type's colour.
#include "report/compact_table.hpp"

#include "style/styled_text.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

constexpr std::size_t LABEL_COLUMNS_SHOWN = TABLE_COLUMNS[LABEL_COLUMN].width;
constexpr std::string_view CUT_MARK = "...";
constexpr std::size_t LABEL_COLUMNS_KEPT = LABEL_COLUMNS_SHOWN - CUT_MARK.size();

// One line of the table: each cell at its column's width, single plain blanks
// between them. Row cells carry the row's colour, fill included; the header's
// carry none.
std::string table_line(const std::array<std::string_view, 5>& cells,
                       std::optional<Color> row_color) {
    // Room for a whole row, escape sequences included, so that it is built
    // in one piece.
    constexpr std::size_t ROW_BYTES = 128;
    std::string line;
    line.reserve(ROW_BYTES);
    for (std::size_t column = 0; column < cells.size(); ++column) {
        const StyledText cell{std::string(cells[column]), row_color, std::nullopt, 0};
        if (column > 0) {
            line += ' ';
        }
        line += cell.rendered(TABLE_COLUMNS[column].width);
    }
    return line + "\n";
}

}  // namespace

void print_table_header(OutputStream& out) {
    std::array<std::string_view, 5> headers;
    for (std::size_t column = 0; column < headers.size(); ++column) {
        headers[column] = TABLE_COLUMNS[column].header;
    }
    out.write(table_line(headers, std::nullopt));
    out.write(std::string(RULE_WIDTH, '-') + "\n");
}

void print_table_row(OutputStream& out, const DriveRecord& record) {
    const std::string_view type_name = display_name(record.drive_type);
    if (!record.volume) {
        out.write(table_line({record.root_path, "<Not Ready>", type_name, "<Unknown>", "<Unknown>"},
                             Color::Red));
        return;
    }
    const VolumeInfo& volume = *record.volume;
    const std::string label = cut_label(display_label(volume));
    const std::string serial = format_serial(volume.serial);
    out.write(table_line({record.root_path, label, type_name, volume.file_system, serial},
                         color(record.drive_type)));
}

std::string cut_label(std::string_view label) {
    // One pass that stops once the label proves too wide, so a long label
    // costs no more than its first 21 columns and the characters among them
    // that take none. Whole characters only: a wide one that would straddle
    // the last kept column is left out (the cell's fill makes up for it), and
    // a character that takes no column, a combining mark or a joiner, stays
    // with the character it follows.
    std::size_t kept = 0;
    std::size_t columns = 0;
    for (std::size_t at = 0; at < label.size();) {
        const Utf8Character character = character_at(label, at);
        columns += character.columns;
        at += character.length;
        if (columns > LABEL_COLUMNS_SHOWN) {
            return std::string(label.substr(0, kept)) + std::string(CUT_MARK);
        }
        if (columns <= LABEL_COLUMNS_KEPT) {
            kept = at;
        }
    }
    return std::string(label);
}

}  // namespace drivlet
