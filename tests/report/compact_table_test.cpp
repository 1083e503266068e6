#include <gtest/gtest.h>

#include "drives/drive_walk.hpp"
#include "report/compact_table.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::esc;

DriveRecord ready(char letter, DriveType type, std::string label, std::string file_system,
                  std::uint32_t serial) {
    return DriveRecord{letter,
                       {letter, ':', '\\'},
                       type,
                       VolumeInfo{std::move(label), std::move(file_system), serial, 255, 0}};
}

DriveRecord not_ready(char letter, DriveType type) {
    return DriveRecord{letter, {letter, ':', '\\'}, type, std::nullopt};
}

struct RowCase {
    const char* name;
    DriveRecord record;
    std::string colour_off;
    std::string colour_on;
};

class TableRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(TableRowTest, ExactBytes) {
    const RowCase& row = GetParam();
    for (const bool colour : {false, true}) {
        testing::set_colors(colour);
        testing::CapturedOutput out;
        print_table_row(out.stream, row.record);
        EXPECT_EQ(out.text(), esc(colour ? row.colour_on : row.colour_off)) << "colour " << colour;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TableRowTest,
    ::testing::Values(
        RowCase{.name = "fixed_ntfs",
                .record = ready('C', DriveType::Fixed, "Windows", "NTFS", 0x1234ABCD),
                .colour_off = "C:\\    Windows              Fixed      NTFS       1234:ABCD \n",
                .colour_on =
                    "<ESC>[32mC:\\   <ESC>[0m <ESC>[32mWindows             <ESC>[0m "
                    "<ESC>[32mFixed     <ESC>[0m <ESC>[32mNTFS      <ESC>[0m <ESC>[32m1234:ABCD "
                    "<ESC>[0m\n"},
        RowCase{.name = "label_of_20_fills_the_column",
                .record = ready('C', DriveType::Fixed, "ABCDEFGHIJKLMNOPQRST", "NTFS", 0),
                .colour_off = "C:\\    ABCDEFGHIJKLMNOPQRST Fixed      NTFS       0000:0000 \n",
                .colour_on =
                    "<ESC>[32mC:\\   <ESC>[0m <ESC>[32mABCDEFGHIJKLMNOPQRST<ESC>[0m "
                    "<ESC>[32mFixed     <ESC>[0m <ESC>[32mNTFS      <ESC>[0m <ESC>[32m0000:0000 "
                    "<ESC>[0m\n"},
        RowCase{.name = "label_of_21_is_cut",
                .record = ready('C', DriveType::Fixed, "ABCDEFGHIJKLMNOPQRSTU", "NTFS", 0),
                .colour_off = "C:\\    ABCDEFGHIJKLMNOPQ... Fixed      NTFS       0000:0000 \n",
                .colour_on =
                    "<ESC>[32mC:\\   <ESC>[0m <ESC>[32mABCDEFGHIJKLMNOPQ...<ESC>[0m "
                    "<ESC>[32mFixed     <ESC>[0m <ESC>[32mNTFS      <ESC>[0m <ESC>[32m0000:0000 "
                    "<ESC>[0m\n"},
        RowCase{.name = "empty_label",
                .record = ready('E', DriveType::Removable, "", "FAT32", 0xABCD0123),
                .colour_off = "E:\\    <No Label>           Removable  FAT32      ABCD:0123 \n",
                .colour_on =
                    "<ESC>[34mE:\\   <ESC>[0m <ESC>[34m<No Label>          <ESC>[0m "
                    "<ESC>[34mRemovable <ESC>[0m <ESC>[34mFAT32     <ESC>[0m <ESC>[34mABCD:0123 "
                    "<ESC>[0m\n"},
        RowCase{.name = "removable_not_ready_is_red",
                .record = not_ready('F', DriveType::Removable),
                .colour_off = "F:\\    <Not Ready>          Removable  <Unknown>  <Unknown> \n",
                .colour_on =
                    "<ESC>[31mF:\\   <ESC>[0m <ESC>[31m<Not Ready>         <ESC>[0m "
                    "<ESC>[31mRemovable <ESC>[0m <ESC>[31m<Unknown> <ESC>[0m <ESC>[31m<Unknown> "
                    "<ESC>[0m\n"},
        RowCase{.name = "other_is_magenta",
                .record = ready('G', DriveType::Other, "Odd", "XFS", 1),
                .colour_off = "G:\\    Odd                  Other      XFS        0000:0001 \n",
                .colour_on =
                    "<ESC>[35mG:\\   <ESC>[0m <ESC>[35mOdd                 <ESC>[0m "
                    "<ESC>[35mOther     <ESC>[0m <ESC>[35mXFS       <ESC>[0m <ESC>[35m0000:0001 "
                    "<ESC>[0m\n"},
        RowCase{
            .name = "long_file_system_shifts_the_serial",
            .record = ready('H', DriveType::Network, "Share", "fuse.sshfs-long", 2),
            .colour_off = "H:\\    Share                Network    fuse.sshfs-long 0000:0002 \n",
            .colour_on =
                "<ESC>[33mH:\\   <ESC>[0m <ESC>[33mShare               <ESC>[0m "
                "<ESC>[33mNetwork   <ESC>[0m <ESC>[33mfuse.sshfs-long<ESC>[0m <ESC>[33m0000:0002 "
                "<ESC>[0m\n"},
        RowCase{.name = "empty_file_system_is_ten_blanks",
                .record = ready('I', DriveType::RamDisk, "R", "", 0),
                .colour_off = "I:\\    R                    RAM Disk              0000:0000 \n",
                .colour_on =
                    "<ESC>[36mI:\\   <ESC>[0m <ESC>[36mR                   <ESC>[0m "
                    "<ESC>[36mRAM Disk  <ESC>[0m <ESC>[36m          <ESC>[0m <ESC>[36m0000:0000 "
                    "<ESC>[0m\n"},
        RowCase{
            .name = "multibyte_label_cut_on_a_character",
            .record = ready('J', DriveType::CdRom,
                            "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
                            "udf", 0),
            .colour_off = "J:\\    \u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9...          "
                          "CD-ROM     udf   "
                          "     0000:0000 \n",
            .colour_on =
                "<ESC>[37mJ:\\   <ESC>[0m "
                "<ESC>[37m\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9... "
                "        <ESC>[0m "
                "<ESC>[37mCD-ROM    <ESC>[0m <ESC>[37mudf       <ESC>[0m <ESC>[37m0000:0000 "
                "<ESC>[0m\n"}),
    testing::RowName());

TEST(CompactTable, HeaderAndRuleArePlainAndSixtyWide) {
    for (const bool colour : {false, true}) {
        testing::set_colors(colour);
        testing::CapturedOutput out;
        print_table_header(out.stream);
        EXPECT_EQ(out.text(), testing::TABLE_HEADING);
    }
}

TEST(CompactTable, CutLabel) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"<No Label>", "<No Label>"},
        {"12345678901234567890", "12345678901234567890"},
        {"123456789012345678901", "12345678901234567..."},
        {"  padded label kept  ", "  padded label ke..."},
        // U+00E9 is two bytes: byte 17 would split the ninth.
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
         "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9..."},
        {"1234567890123456\U0001F4BE!", "1234567890123456..."},
        {"12345678901234567\u25A0", "12345678901234567\u25A0"},
        {"123456789012345\u25A0\u25A0", "123456789012345..."},
    };
    for (const auto& [label, shown] : rows) {
        EXPECT_EQ(cut_label(label), shown) << label;
    }
}

TEST(CompactTable, WholeWalkWithoutDrivesIsTheHeadingAlone) {
    testing::set_colors(true);
    std::vector<std::string> log;
    testing::MemoryPlatform platform(0, {}, log);
    testing::CapturedOutput out;
    CompactTable table(out.stream);
    enumerate_drives(platform, table, out.stream);
    EXPECT_EQ(out.text(), testing::TABLE_HEADING);
}

}  // namespace
}  // namespace drivlet
