// The compact table: a header, a rule, and one row per drive in its type's colour.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "drives/drive_walk.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {

struct TableColumn {
    std::string_view header;
    std::size_t width;  // in terminal columns; a longer cell is written whole
};

// The table's columns, left to right, one blank between each two.
inline constexpr std::array<TableColumn, 5> TABLE_COLUMNS = {{
    {"Drive", 6},          // the root path, C:\ and the like
    {"Volume Label", 20},  // the label, cut to fit; or <Not Ready>
    {"Type", 10},          // the drive type's name
    {"File Sys", 10},      // the file system's name, whole; or <Unknown>
    {"Serial", 10},        // XXXX:XXXX; or <Unknown>
}};
inline constexpr std::size_t LABEL_COLUMN = 1;

// The rule under the header spans the whole line: 60 columns.
inline constexpr std::size_t RULE_WIDTH = [] {
    std::size_t width = TABLE_COLUMNS.size() - 1;
    for (const TableColumn& column : TABLE_COLUMNS) {
        width += column.width;
    }
    return width;
}();

// The header row and the rule, then one row per drive; a line a call.
void print_table_header(OutputStream& out);
void print_table_row(OutputStream& out, const DriveRecord& record);

// A label wider than its column (20 terminal columns) keeps the whole
// characters that fit in 17 columns and gains "...", so the cell is never
// wider than its column.
std::string cut_label(std::string_view label);

// The default report: one row per drive, written when the drive is complete.
class CompactTable final : public DriveReport {
  public:
    explicit CompactTable(OutputStream& out) : out_(out) {}

    void write_heading() override { print_table_header(out_); }
    void drive_typed(const DriveRecord&) override {}
    void drive_done(const DriveRecord& record) override { print_table_row(out_, record); }

  private:
    OutputStream& out_;
};

}  // namespace drivlet
