// The compact table, byte for byte, colour on and off.
#include <gtest/gtest.h>

#include "drives/drive_walk.hpp"
#include "report/compact_table.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::esc;

// Builds a ready drive whose root is the letter, a colon and a backslash. The two numbers after
// the serial never appear in any expected row.
DriveRecord ready(char letter, DriveType type, std::string label, std::string file_system,
                  std::uint32_t serial) {
    return DriveRecord{letter,
                       {letter, ':', '\\'},
                       type,
                       VolumeInfo{std::move(label), std::move(file_system), serial, 255, 0}};
}

// A drive with no volume information. Its row shows <Not Ready> for the label and <Unknown> for
// both the file system and the serial.
DriveRecord not_ready(char letter, DriveType type) {
    return DriveRecord{letter, {letter, ':', '\\'}, type, std::nullopt};
}

// Repeats UTF-8 text, for building expected bytes.
std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Repeats UTF-16 text, for labels in the form the platform hands them over.
std::u16string repeated16(std::u16string_view text, std::size_t times) {
    std::u16string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

// Twenty-one U+00E9 take 21 columns, one over the label cell. The cut keeps 17 of them and adds
// "...", which makes 20 columns.
const std::string E_ACUTE_21 = repeated("\u00E9", 21);
const std::string E_ACUTE_17 = repeated("\u00E9", 17);

// One drive record with its expected row for each colour setting. Both strings pass through esc
// before they are compared.
struct RowCase {
    const char* name;
    DriveRecord record;
    std::string colour_off;
    std::string colour_on;
};

class TableRowTest : public ::testing::TestWithParam<RowCase> {};

// Each pass sets the colour mode first and captures into a fresh CapturedOutput, so the two
// passes' bytes never mix.
TEST_P(TableRowTest, ExactBytes) {
    const RowCase& row = GetParam();
    for (const bool colour : {false, true}) {
        testing::set_colors(colour);
        testing::CapturedOutput out;
        print_table_row(out.stream, row.record);
        EXPECT_EQ(out.text(), esc(colour ? row.colour_on : row.colour_off)) << "colour " << colour;
    }
}

// The expectations fix the layout. The root is padded to 6, the label to 20, and the type, file
// system and serial to 10 each. One blank, outside any colour, separates the cells. The serial
// prints its high and low 16 bits as four upper-case hex digits each, so 0x1234ABCD gives
// 1234:ABCD and 1 gives 0000:0001. A file system over 10 is neither cut nor padded, so the serial
// moves right. With colour on, each cell is wrapped in a code chosen by drive type, and a
// removable drive that is not ready takes the not-ready code instead.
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
        // Eleven two-byte characters take eleven columns: nothing to cut.
        RowCase{
            .name = "multibyte_label_fits_by_columns",
            .record = ready('J', DriveType::CdRom,
                            "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
                            "udf", 0),
            .colour_off =
                "J:\\    \u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                "          CD-ROM     udf        0000:0000 \n",
            .colour_on =
                "<ESC>[37mJ:\\   <ESC>[0m "
                "<ESC>[37m\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"
                "         <ESC>[0m "
                "<ESC>[37mCD-ROM    <ESC>[0m <ESC>[37mudf       <ESC>[0m <ESC>[37m0000:0000 "
                "<ESC>[0m\n"},
        RowCase{.name = "multibyte_label_cut_on_a_character",
                .record = ready('J', DriveType::CdRom, E_ACUTE_21, "udf", 0),
                .colour_off = "J:\\    " + E_ACUTE_17 + "... CD-ROM     udf        0000:0000 \n",
                .colour_on = "<ESC>[37mJ:\\   <ESC>[0m <ESC>[37m" + E_ACUTE_17 +
                             "...<ESC>[0m <ESC>[37mCD-ROM    <ESC>[0m <ESC>[37mudf       <ESC>[0m "
                             "<ESC>[37m0000:0000 <ESC>[0m\n"}),
    testing::RowName());

// The heading is the same bytes whether colour is on or off.
TEST(CompactTable, HeaderAndRuleArePlainAndSixtyWide) {
    for (const bool colour : {false, true}) {
        testing::set_colors(colour);
        testing::CapturedOutput out;
        print_table_header(out.stream);
        EXPECT_EQ(out.text(), testing::TABLE_HEADING);
    }
}

// A label of up to 20 columns is kept whole. A longer one keeps 17 columns and adds "...". Blanks
// are kept and count as columns. Going by these expectations, U+25A0 takes one column and the
// emoji two. So "1234567890123456" plus the emoji would reach column 18 and is cut to 16 columns
// before the dots, while fifteen digits plus the emoji fit exactly in 17. Eleven U+65E5 (22
// columns) keep 8, because a ninth would end at 18, while ten fill 20 and stay whole. Combining
// marks add no column and go with their base, so an 'e' at column 17 keeps its marks and one at 18
// is dropped along with them.
TEST(CompactTable, CutLabel) {
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"<No Label>", "<No Label>"},
        {"12345678901234567890", "12345678901234567890"},
        {"123456789012345678901", "12345678901234567..."},
        {"  padded label kept  ", "  padded label ke..."},
        // Columns count, not bytes: U+00E9 is two bytes and one column.
        {"\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9",
         "\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9\u00E9"},
        {E_ACUTE_21, E_ACUTE_17 + "..."},
        {"1234567890123456\U0001F4BE!", "1234567890123456\U0001F4BE!"},
        {"12345678901234567\u25A0", "12345678901234567\u25A0"},
        {"123456789012345\u25A0\u25A0", "123456789012345\u25A0\u25A0"},
        {"123456789012345\u25A0\u25A0\u25A0\u25A0\u25A0\u25A0", "123456789012345\u25A0\u25A0..."},
        // A wide character that would straddle column 17 is left out.
        {"1234567890123456\U0001F4BE!!!", "1234567890123456..."},
        {"123456789012345\U0001F4BE!!!!", "123456789012345\U0001F4BE..."},
        {repeated("\u65E5", 11), repeated("\u65E5", 8) + "..."},
        {repeated("\u65E5", 10), repeated("\u65E5", 10)},
        // A combining mark stays with its base, kept or left out.
        {"1234567890123456e\u0301\u0301xxxx", "1234567890123456e\u0301\u0301..."},
        {"12345678901234567e\u0301xxx", "12345678901234567..."},
        {repeated("e\u0301", 20), repeated("e\u0301", 20)},
    };
    // The label is printed with a failure, so the failing case can be seen among the many.
    for (const auto& [label, shown] : rows) {
        EXPECT_EQ(cut_label(label), shown) << label;
    }
}

// A label as the platform hands it over, and the 20 columns of its cell as a
// terminal shows them: the row after it starts at column 28 in every script.
struct LabelCase {
    const char* name;
    std::u16string label;
    std::string cell;
};

class LabelColumnsTest : public ::testing::TestWithParam<LabelCase> {};

// The label goes through the whole walk, not only cut_label. A platform with one drive C holds a
// made-up volume with this UTF-16 label and NTFS. The table prints through enumerate_drives, so
// the conversion from UTF-16 happens on the way.
TEST_P(LabelColumnsTest, TypeColumnStaysInPlace) {
    const LabelCase& row = GetParam();
    std::vector<std::string> log;
    testing::MemoryPlatform platform(
        {{'C', {.volume = testing::MadeUpVolume{.label = row.label, .file_system = u"NTFS"}}}},
        log);
    for (const bool colour : {false, true}) {
        testing::set_colors(colour);
        testing::CapturedOutput out;
        // A new table is made for each pass because it writes to that pass's stream.
        CompactTable table(out.stream);
        enumerate_drives(platform, table, out.stream);
        // Drive C is given no serial or type here, yet the expected row is a green Fixed drive
        // with serial 0000:0000. Each case's cell must therefore be exactly 20 columns for the
        // text after it to match.
        const std::string expected =
            colour ? esc("<ESC>[32mC:\\   <ESC>[0m <ESC>[32m" + row.cell +
                         "<ESC>[0m <ESC>[32mFixed     <ESC>[0m <ESC>[32mNTFS      <ESC>[0m "
                         "<ESC>[32m0000:0000 <ESC>[0m\n")
                   : "C:\\    " + row.cell + " Fixed      NTFS       0000:0000 \n";
        EXPECT_EQ(out.text(), testing::TABLE_HEADING + expected) << "colour " << colour;
    }
}

// Going by the expected cells, each word joiner or other invisible format character comes out as
// U+FFFD and takes one column. Six of them plus X leave 13 blanks. Zero-width non-joiners pass
// through and take none, so "A" and nineteen of them are padded with 19 blanks. In the cut cases
// the kept part plus "..." comes to 20 columns. Where a wide character would cross column 17, the
// kept part stops at 16 and a single blank pads the cell: eight two-column characters and "..."
// make 19.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LabelColumnsTest,
    ::testing::Values(
        LabelCase{"japanese", u"\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB",
                  "\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB        "},
        // The ninth character would take columns 17 and 18.
        LabelCase{"japanese_cut_before_a_straddling_character",
                  u"\u65E5\u672C\u8A9E\u306E\u30DC\u30EA\u30E5\u30FC\u30E0\u30E9\u30D9\u30EB",
                  "\u65E5\u672C\u8A9E\u306E\u30DC\u30EA\u30E5\u30FC... "},
        LabelCase{"japanese_cut_at_column_17",
                  u"A\u65E5\u672C\u8A9E\u306E\u30DC\u30EA\u30E5\u30FC\u30E0\u30E9",
                  "A\u65E5\u672C\u8A9E\u306E\u30DC\u30EA\u30E5\u30FC..."},
        LabelCase{"chinese_of_twenty_columns",
                  u"\u6211\u7684\u6587\u4EF6\u5907\u4EFD\u76D8\u4E00\u4E8C\u4E09",
                  "\u6211\u7684\u6587\u4EF6\u5907\u4EFD\u76D8\u4E00\u4E8C\u4E09"},
        LabelCase{"hangul", u"\uD55C\uAD6D\uC5B4 \uBCFC\uB968",
                  "\uD55C\uAD6D\uC5B4 \uBCFC\uB968         "},
        LabelCase{"hangul_long", u"\uD55C\uAD6D\uC5B4 \uBCFC\uB968 \uB808\uC774\uBE14 \uC774\uB984",
                  "\uD55C\uAD6D\uC5B4 \uBCFC\uB968 \uB808\uC774... "},
        LabelCase{"fullwidth", u"\uFF21\uFF22\uFF23 \uFF44\uFF49\uFF53\uFF4B",
                  "\uFF21\uFF22\uFF23 \uFF44\uFF49\uFF53\uFF4B     "},
        LabelCase{"fullwidth_long",
                  u"\uFF26\uFF35\uFF2C\uFF2C\uFF37\uFF29\uFF24\uFF34\uFF28 \uFF2C\uFF21\uFF22",
                  "\uFF26\uFF35\uFF2C\uFF2C\uFF37\uFF29\uFF24\uFF34... "},
        LabelCase{"two_emoji", u"\U0001F4BE\U0001F4BF", "\U0001F4BE\U0001F4BF                "},
        LabelCase{"emoji_long", u"Backup \U0001F4BE 2024 \U0001F4C0\U0001F4C0\U0001F4C0",
                  "Backup \U0001F4BE 2024 \U0001F4C0..."},
        LabelCase{"combining_accents", u"e\u0301te\u0301 cafe\u0301",
                  "e\u0301te\u0301 cafe\u0301            "},
        // The accent of the 17th character is kept with it.
        LabelCase{"combining_accents_cut", u"e\u0301te\u0301 a\u0300 la plage de\u0301cembre",
                  "e\u0301te\u0301 a\u0300 la plage de\u0301..."},
        LabelCase{"word_joiners", u"\u2060\u2060\u2060\u2060\u2060\u2060X",
                  "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDX             "},
        LabelCase{"invisible_format_characters", u"a\u00ADb\u180Ec\uFEFFd\u2064e\u206Ff\U000E0041g",
                  "a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFDf\uFFFDg       "},
        // Characters that draw nothing take no column, as a terminal lays them out.
        LabelCase{"zero_width_non_joiners", u"A" + repeated16(u"\u200C", 19),
                  "A" + repeated("\u200C", 19) + repeated(" ", 19)},
        LabelCase{"hangul_jamo", u"\u1112\u1161\u11AB\u1100\u1173\u11AF \u1100\u1160\uD7CB",
                  "\u1112\u1161\u11AB\u1100\u1173\u11AF \u1100\u1160\uD7CB             "},
        LabelCase{"interlinear_annotation", u"\uFFF9\u6F22\u5B57\uFFFA\u304B\u3093\u3058\uFFFB",
                  "\uFFF9\u6F22\u5B57\uFFFA\u304B\u3093\u3058\uFFFB          "},
        LabelCase{"musical_formatting", u"Score \U0001D15F\U0001D173\U0001D160\U0001D174",
                  "Score \U0001D15F\U0001D173\U0001D160\U0001D174            "},
        LabelCase{"twenty_columns_and_joiners_stay_whole",
                  u"ABCDEFGHIJKLMNOPQRST\u200C\u200C\u200C",
                  "ABCDEFGHIJKLMNOPQRST\u200C\u200C\u200C"},
        // The joiner after the 17th column stays with the character before it.
        LabelCase{"joiner_at_the_cut", u"ABCDEFGHIJKLMNOPQ\u200CRSTUV",
                  "ABCDEFGHIJKLMNOPQ\u200C..."},
        LabelCase{"latin_unchanged", u"Windows", "Windows             "}),
    testing::RowName());

// With colour on and no drives, the output is the heading alone: no row and no other message
// follows it.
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
