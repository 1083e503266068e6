#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "drives/drive_walk.hpp"
#include "style/output_stream.hpp"

namespace drivlet {

struct TableColumn {
    std::string_view header;
    std::size_t width;
};

inline constexpr std::array<TableColumn, 5> TABLE_COLUMNS = {{
    {"Drive", 6},
    {"Volume Label", 20},
    {"Type", 10},
    {"File Sys", 10},
    {"Serial", 10},
}};

// The header row and the rule, then one row per drive; a line a call.
void print_table_header(OutputStream& out);
void print_table_row(OutputStream& out, const DriveRecord& record);

// A label wider than 20 terminal columns keeps the whole characters that fit
// in 17 columns and gains "...", so the cell is never wider than 20.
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
