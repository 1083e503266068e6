// The verbose report, byte for byte, colour on and off.
#include <gtest/gtest.h>

#include "drives/drive_walk.hpp"
#include "report/verbose_report.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::esc;
using testing::MadeUpVolume;

// Sets the shared colour decision first, so each run is independent of what an earlier test left.
// It then lets enumerate_drives walk the made-up platform and feed VerboseReport, with both
// writing into one captured stream. The log vector is handed to the platform but is not checked
// here. The returned text is every byte the run wrote.
std::string verbose_run(std::map<char, testing::MadeUpDrive> drives, bool colour) {
    testing::set_colors(colour);
    std::vector<std::string> log;
    testing::MemoryPlatform platform(std::move(drives), log);
    testing::CapturedOutput out;
    VerboseReport report(out.stream);
    enumerate_drives(platform, report, out.stream);
    return out.text();
}

// Drive C has volume details, and D has std::nullopt, which the report prints as not ready. The
// serial 0x1A2B3C4D is expected as 1A2B:3C4D: the high and low 16 bits as four upper-case hex
// digits each, joined by a colon.
const std::map<char, testing::MadeUpDrive> SAMPLE = {
    {'C',
     {to_code(DriveType::Fixed), MadeUpVolume{u"System", u"NTFS", 0x1A2B3C4D, 255, 0x000700FF}}},
    {'D', {to_code(DriveType::CdRom), std::nullopt}},
};

// With colour off the title and its '=' underline come first. Each drive then gets a blank line, a
// 'Drive: X:\' heading and detail lines indented by two spaces. A drive without volume details
// gets one 'unavailable' line in place of the five volume lines.
TEST(VerboseReport, SampleRunColourOff) {
    EXPECT_EQ(verbose_run(SAMPLE, false),
              "Windows Drive Information\n"
              "========================\n"
              "\n"
              "Drive: C:\\\n"
              "  Type: Fixed\n"
              "  Volume Label: System\n"
              "  File System: NTFS\n"
              "  Serial Number: 1A2B:3C4D\n"
              "  Max Component Length: 255\n"
              "  File System Flags: Case Sensitive, Case Preserved, Unicode Names, Persistent "
              "ACLs, File Compression, Volume Quotas, Sparse Files, Reparse Points, Object IDs, "
              "Encryption, Named Streams\n"
              "\n"
              "Drive: D:\\\n"
              "  Type: CD-ROM\n"
              "  Volume information unavailable (drive may not be ready)\n");
}

// With colour on the title and underline stay plain. Each label is bold plus a colour, and each
// value is that colour alone. The colour is chosen by drive type: green (32) for Fixed, white (37)
// for CD-ROM. The unavailable line is red (31) whatever the type, and every coloured span ends
// with its own reset.
TEST(VerboseReport, SampleRunColourOn) {
    EXPECT_EQ(verbose_run(SAMPLE, true),
              esc("Windows Drive Information\n"
                  "========================\n"
                  "\n"
                  "<ESC>[1;32mDrive<ESC>[0m: <ESC>[32mC:\\<ESC>[0m\n"
                  "  <ESC>[1;32mType<ESC>[0m: <ESC>[32mFixed<ESC>[0m\n"
                  "  <ESC>[1;32mVolume Label<ESC>[0m: <ESC>[32mSystem<ESC>[0m\n"
                  "  <ESC>[1;32mFile System<ESC>[0m: <ESC>[32mNTFS<ESC>[0m\n"
                  "  <ESC>[1;32mSerial Number<ESC>[0m: <ESC>[32m1A2B:3C4D<ESC>[0m\n"
                  "  <ESC>[1;32mMax Component Length<ESC>[0m: <ESC>[32m255<ESC>[0m\n"
                  "  <ESC>[1;32mFile System Flags<ESC>[0m: <ESC>[32mCase Sensitive, Case "
                  "Preserved, Unicode Names, Persistent ACLs, File Compression, Volume Quotas, "
                  "Sparse Files, Reparse Points, Object IDs, Encryption, Named Streams<ESC>[0m\n"
                  "\n"
                  "<ESC>[1;37mDrive<ESC>[0m: <ESC>[37mD:\\<ESC>[0m\n"
                  "  <ESC>[1;37mType<ESC>[0m: <ESC>[37mCD-ROM<ESC>[0m\n"
                  "  <ESC>[31mVolume information unavailable (drive may not be ready)<ESC>[0m\n"));
}

// With no drives there is no blank line and no drive block, in either colour mode. The byte count
// pins the exact lengths: 26 for the title line with its newline, and 25 for the underline with
// its newline.
TEST(VerboseReport, NoDrivesIsTheTitleAlone) {
    for (const bool colour : {false, true}) {
        const std::string out = verbose_run({}, colour);
        EXPECT_EQ(out, "Windows Drive Information\n========================\n");
        EXPECT_EQ(out.size(), 51u);
    }
}

// One ready drive: the lines after "Type", colour off and on.
struct VolumeCase {
    const char* name;
    // Raw drive type code handed to the made-up platform; as the rows show, it chooses the colour
    // of the whole block.
    std::uint32_t type_code;
    MadeUpVolume volume;
    // Expected text after the Type line, with <ESC> markers turned into escape bytes by esc before
    // comparing.
    std::string colour_off;
    std::string colour_on;
};

class VolumeLinesTest : public ::testing::TestWithParam<VolumeCase> {};

// Each row runs in both colour modes with the drive on E:. Only what follows the end of the first
// line containing "Type" is compared, so the heading and Type line are left to the other tests.
// Neither the title nor 'Drive: E:\' contains that word, so the search lands on the Type line.
TEST_P(VolumeLinesTest, ExactBytes) {
    const VolumeCase& row = GetParam();
    for (const bool colour : {false, true}) {
        const std::string out = verbose_run({{'E', {row.type_code, row.volume}}}, colour);
        const std::size_t type_line_end = out.find('\n', out.find("Type"));
        EXPECT_EQ(out.substr(type_line_end + 1), esc(colour ? row.colour_on : row.colour_off))
            << "colour " << colour;
    }
}

// An empty label prints '<No Label>', but an empty file system prints nothing after the colon
// (still an empty coloured span). A zero serial prints 0000:0000 and zero flags print None. Code 9
// shows magenta (35), the 40-character label is not cut, and 0xFFFFFFFF prints as unsigned
// 4294967295. Flag bits with no name give None. Removable shows blue (34), and all bits set give
// thirteen names, two more than SAMPLE.
INSTANTIATE_TEST_SUITE_P(
    Rows, VolumeLinesTest,
    ::testing::Values(
        VolumeCase{.name = "empty_label_and_file_system_and_zeroes",
                   .type_code = to_code(DriveType::Fixed),
                   .volume = MadeUpVolume{u"", u"", 0, 0, 0},
                   .colour_off =
                       "  Volume Label: <No Label>\n  File System: \n  Serial Number: 0000:0000\n"
                       "  Max Component Length: 0\n  File System Flags: None\n",
                   .colour_on = "  <ESC>[1;32mVolume Label<ESC>[0m: <ESC>[32m<No Label><ESC>[0m\n"
                                "  <ESC>[1;32mFile System<ESC>[0m: <ESC>[32m<ESC>[0m\n"
                                "  <ESC>[1;32mSerial Number<ESC>[0m: <ESC>[32m0000:0000<ESC>[0m\n"
                                "  <ESC>[1;32mMax Component Length<ESC>[0m: <ESC>[32m0<ESC>[0m\n"
                                "  <ESC>[1;32mFile System Flags<ESC>[0m: <ESC>[32mNone<ESC>[0m\n"},
        VolumeCase{
            .name = "largest_numbers_and_unknown_flag_bits",
            .type_code = 9,
            .volume = MadeUpVolume{u"0123456789012345678901234567890123456789", u"XFS", 0xFFFFFFFF,
                                   0xFFFFFFFF, 0x00100100},
            .colour_off = "  Volume Label: 0123456789012345678901234567890123456789\n"
                          "  File System: XFS\n  Serial Number: FFFF:FFFF\n"
                          "  Max Component Length: 4294967295\n  File System Flags: None\n",
            .colour_on = "  <ESC>[1;35mVolume Label<ESC>[0m: "
                         "<ESC>[35m0123456789012345678901234567890123456789<ESC>[0m\n"
                         "  <ESC>[1;35mFile System<ESC>[0m: <ESC>[35mXFS<ESC>[0m\n"
                         "  <ESC>[1;35mSerial Number<ESC>[0m: <ESC>[35mFFFF:FFFF<ESC>[0m\n"
                         "  <ESC>[1;35mMax Component Length<ESC>[0m: <ESC>[35m4294967295<ESC>[0m\n"
                         "  <ESC>[1;35mFile System Flags<ESC>[0m: <ESC>[35mNone<ESC>[0m\n"},
        VolumeCase{
            .name = "all_thirteen_flags",
            .type_code = to_code(DriveType::Removable),
            .volume = MadeUpVolume{u"USB", u"exFAT", 0x0BADF00D, 255, 0xFFFFFFFF},
            .colour_off =
                "  Volume Label: USB\n  File System: exFAT\n  Serial Number: 0BAD:F00D\n"
                "  Max Component Length: 255\n  File System Flags: Case Sensitive, Case "
                "Preserved, Unicode Names, Persistent ACLs, File Compression, Volume Quotas, "
                "Sparse Files, Reparse Points, Volume Compressed, Object IDs, Encryption, Named "
                "Streams, Read-Only Volume\n",
            .colour_on =
                "  <ESC>[1;34mVolume Label<ESC>[0m: <ESC>[34mUSB<ESC>[0m\n"
                "  <ESC>[1;34mFile System<ESC>[0m: <ESC>[34mexFAT<ESC>[0m\n"
                "  <ESC>[1;34mSerial Number<ESC>[0m: <ESC>[34m0BAD:F00D<ESC>[0m\n"
                "  <ESC>[1;34mMax Component Length<ESC>[0m: <ESC>[34m255<ESC>[0m\n"
                "  <ESC>[1;34mFile System Flags<ESC>[0m: <ESC>[34mCase Sensitive, Case "
                "Preserved, Unicode Names, Persistent ACLs, File Compression, Volume Quotas, "
                "Sparse Files, Reparse Points, Volume Compressed, Object IDs, Encryption, Named "
                "Streams, Read-Only Volume<ESC>[0m\n"}),
    testing::RowName());

// A code with no named type is shown as 'Other', and its heading, label and value are magenta, as
// in the code 9 row.
TEST(VerboseReport, OtherTypeIsMagentaOnItsHeading) {
    EXPECT_EQ(verbose_run({{'Q', {42, std::nullopt}}}, true),
              esc("Windows Drive Information\n========================\n\n"
                  "<ESC>[1;35mDrive<ESC>[0m: <ESC>[35mQ:\\<ESC>[0m\n"
                  "  <ESC>[1;35mType<ESC>[0m: <ESC>[35mOther<ESC>[0m\n"
                  "  <ESC>[31mVolume information unavailable (drive may not be ready)<ESC>[0m\n"));
}

// Names follow one order, Case Sensitive before Case Preserved, as in the full lists above. Bits
// with no name, such as 0x100, are dropped, so a value made only of such bits gives an empty list.
// All 32 bits set give exactly thirteen names.
TEST(VerboseReport, DecodeFsFlags) {
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(decode_fs_flags(0), Names{});
    EXPECT_EQ(decode_fs_flags(0x00000100), Names{});
    EXPECT_EQ(decode_fs_flags(0x00000003), (Names{"Case Sensitive", "Case Preserved"}));
    EXPECT_EQ(decode_fs_flags(0x00088000), (Names{"Volume Compressed", "Read-Only Volume"}));
    EXPECT_EQ(decode_fs_flags(0xFFFFFFFF).size(), 13u);
}

}  // namespace
}  // namespace drivlet
