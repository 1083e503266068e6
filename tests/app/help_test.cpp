// The help screen, byte for byte, colour on and off.
#include <gtest/gtest.h>

#include "app/help.hpp"
#include "support/capture.hpp"

namespace drivlet {
namespace {

using testing::esc;

// The banner is 70 bytes before the newline: the name and version on the left, the title on the
// right, and spaces between.
const std::string BANNER =
    "Drivlet 1.0.0                          Logical drive and volume report\n";

// The plain screen keeps the coloured layout: where a coloured option label has its reset, it has
// one more padding space, so the descriptions start in the same column.
const std::string SCREEN_AFTER_BANNER_OFF =
    "----------------------------------------------------------------------\n"
    "\n"
    "USAGE:\n"
    "    drivlet.exe [OPTIONS]\n"
    "\n"
    "OPTIONS:\n"
    "    -v, --verbose        Display detailed information for each drive\n"
    "    --no-color, -nc      Disable colored output\n"
    "    -?, -h, --help       Show this help message\n"
    "\n"
    "DESCRIPTION:\n"
    "    Displays information about all connected drives on the system.\n"
    "    By default, shows a compact table with drive letter, volume label,\n"
    "    drive type, file system, and volume serial number.\n"
    "\n"
    "COLOR CODING:\n"
    "    \u25A0  Fixed drives (hard disks)\n"
    "    \u25A0  Removable drives (USB, SD cards)\n"
    "    \u25A0  CD-ROM/DVD drives\n"
    "    \u25A0  Network drives\n"
    "    \u25A0  RAM disks\n"
    "    \u25A0  Unknown/Error/Not Ready\n"
    "\n"
    "EXAMPLES:\n"
    "    Drivlet                # Show compact table with colors\n"
    "    Drivlet -v             # Show detailed information\n"
    "    Drivlet --no-color     # Show compact table without colors\n"
    "    Drivlet -v --no-color  # Show detailed info without colors\n";

// The <ESC> markers are compared only after going through esc, which every coloured test applies.
// Each coloured option label is padded to 20 columns inside its colour and then followed by one
// plain space.
const std::string SCREEN_AFTER_BANNER_ON =
    "----------------------------------------------------------------------\n"
    "\n"
    "<ESC>[1mUSAGE:<ESC>[0m\n"
    "    drivlet.exe [OPTIONS]\n"
    "\n"
    "<ESC>[1mOPTIONS:<ESC>[0m\n"
    "    <ESC>[32m-v, --verbose       <ESC>[0m Display detailed information for each drive\n"
    "    <ESC>[33m--no-color, -nc     <ESC>[0m Disable colored output\n"
    "    <ESC>[36m-?, -h, --help      <ESC>[0m Show this help message\n"
    "\n"
    "<ESC>[1mDESCRIPTION:<ESC>[0m\n"
    "    Displays information about all connected drives on the system.\n"
    "    By default, shows a compact table with drive letter, volume label,\n"
    "    drive type, file system, and volume serial number.\n"
    "\n"
    "<ESC>[1mCOLOR CODING:<ESC>[0m\n"
    "    <ESC>[32m\u25A0<ESC>[0m  Fixed drives (hard disks)\n"
    "    <ESC>[34m\u25A0<ESC>[0m  Removable drives (USB, SD cards)\n"
    "    <ESC>[37m\u25A0<ESC>[0m  CD-ROM/DVD drives\n"
    "    <ESC>[33m\u25A0<ESC>[0m  Network drives\n"
    "    <ESC>[36m\u25A0<ESC>[0m  RAM disks\n"
    "    <ESC>[31m\u25A0<ESC>[0m  Unknown/Error/Not Ready\n"
    "\n"
    "<ESC>[1mEXAMPLES:<ESC>[0m\n"
    "    <ESC>[36mDrivlet<ESC>[0m                # Show compact table with colors\n"
    "    <ESC>[36mDrivlet -v<ESC>[0m             # Show detailed information\n"
    "    <ESC>[36mDrivlet --no-color<ESC>[0m     # Show compact table without colors\n"
    "    <ESC>[36mDrivlet -v --no-color<ESC>[0m  # Show detailed info without colors\n";

// Colour is set before the capture so that print_help writes under the setting chosen for this
// screen.
std::string help_screen(std::string_view program_name, bool colour) {
    testing::set_colors(colour);
    testing::CapturedOutput out;
    print_help(out.stream, program_name);
    return out.text();
}

// The whole screen is compared byte for byte, so any change to its wording, spacing or colour
// codes must be made here too.
TEST(HelpScreen, ColourOff) {
    EXPECT_EQ(help_screen("drivlet.exe", false), BANNER + SCREEN_AFTER_BANNER_OFF);
}

TEST(HelpScreen, ColourOn) {
    EXPECT_EQ(help_screen("drivlet.exe", true), BANNER + esc(SCREEN_AFTER_BANNER_ON));
}

TEST(HelpScreen, ProgramNameIsWrittenUnchanged) {
    const std::string name = "C:\\Program Files\\Drive Tools\\drivlet.exe";
    const std::string screen = help_screen(name, false);
    std::string expected = BANNER + SCREEN_AFTER_BANNER_OFF;
    // 11 is the length of drivlet.exe, and find hits its first occurrence, the usage line, because
    // the banner holds the name only capitalised and without the extension.
    expected.replace(expected.find("drivlet.exe"), 11, name);
    EXPECT_EQ(screen, expected);
}

TEST(HelpScreen, ProgramNameCannotDriveTheTerminal) {
    // As exec -a or a crafted link could start us: a window title, a bell, a
    // cleared screen, a reversed line, an invisible joiner, a stray byte.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"\x1b]0;owned\x07\x1b[2Jdrivlet", "\uFFFD]0;owned\uFFFD\uFFFD[2Jdrivlet"},
        {"drivlet\u202Eexe.", "drivlet\uFFFDexe."},
        {"dri\u2060vlet\xFF\n", "dri\uFFFDvlet\uFFFD\uFFFD"},
        {"\u65E5\u672C\\drivlet.exe", "\u65E5\u672C\\drivlet.exe"},
    };
    // Every name is tried with colour off and on, since both screens must replace the same
    // characters; only the usage line differs from the plain screen.
    for (const auto& [name, shown] : rows) {
        for (const bool colour : {false, true}) {
            std::string expected =
                BANNER + (colour ? esc(SCREEN_AFTER_BANNER_ON) : SCREEN_AFTER_BANNER_OFF);
            expected.replace(expected.find("drivlet.exe"), 11, shown);
            // Printing the name shows which row failed, even when the name holds bytes a terminal
            // would act on.
            EXPECT_EQ(help_screen(name, colour), expected) << ::testing::PrintToString(name);
        }
    }
}

TEST(HelpScreen, BannerLine) {
    EXPECT_EQ(banner_line("1.0.0") + "\n", BANNER);
    EXPECT_EQ(banner_line("1.0.0").size(), 70u);
    // A left text of 17 bytes and the 31-byte title leave 22 spaces to reach 70.
    EXPECT_EQ(banner_line("10.20.300"),
              "Drivlet 10.20.300" + std::string(22, ' ') + "Logical drive and volume report");
    // Texts that need more than 69 characters are joined by one blank, never cut.
    const std::string long_version(40, '9');
    EXPECT_EQ(banner_line(long_version),
              "Drivlet " + long_version + " Logical drive and volume report");
    // With 30 digits the two texts take 38 and 31 bytes, 69 together, so one space pads the line
    // to 70. With 31 digits the texts take 70 bytes, and the single joining blank gives 71.
    EXPECT_EQ(banner_line(std::string(30, '1')).size(), 70u);
    EXPECT_EQ(banner_line(std::string(31, '1')).size(), 71u);
}

}  // namespace
}  // namespace drivlet
