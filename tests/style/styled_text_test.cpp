// Styled text: escape sequences, widths, colour on and off.
#include <gtest/gtest.h>

#include "support/row_name.hpp"

#include "style/styled_text.hpp"
#include "support/capture.hpp"
#include "support/scoped_environment.hpp"

namespace drivlet {
namespace {

using testing::esc;

// Builds a StyledText from all four fields at once, for backgrounds and raw style bits that
// colored and bold don't set.
StyledText with(std::string text, std::optional<Color> foreground, std::optional<Color> background,
                StyleFlags style) {
    return StyledText{std::move(text), foreground, background, style};
}

struct RenderCase {
    const char* name;
    StyledText value;
    // Colour decision set before rendering; it is off unless the row says otherwise.
    bool colour = false;
    // Width to pad to; nullopt renders the text unpadded.
    std::optional<std::size_t> width;
    std::string expected;
};

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

// Sets the shared colour decision, then compares the rendered bytes. Padding goes inside the
// colour span, before the reset, and text longer than the width is never cut.
TEST_P(RenderTest, GivesExactBytes) {
    const RenderCase& row = GetParam();
    testing::set_colors(row.colour);
    EXPECT_EQ(row.value.rendered(row.width), esc(row.expected));
}

// Padding counts characters, not bytes: U+25A0 is three UTF-8 bytes but one character, so width 3
// adds two spaces. With colour on, each reset inside the text is followed by the opening sequence
// again, so the rest keeps its colour; with colour off the text passes untouched. In
// inner_reset_width, x, the four-byte reset, the reinserted five-byte opening and y make 11, so
// width 13 adds two spaces. Codes go styles first, then background, then foreground, joined by
// semicolons.
INSTANTIATE_TEST_SUITE_P(
    Rows, RenderTest,
    ::testing::Values(RenderCase{.name = "plain_on",
                                 .value = with("abc", {}, {}, 0),
                                 .colour = true,
                                 .expected = "abc"},
                      RenderCase{.name = "plain_off_width",
                                 .value = with("abc", {}, {}, 0),
                                 .width = 5,
                                 .expected = "abc  "},
                      RenderCase{.name = "green_cell_off",
                                 .value = colored("C:\\", Color::Green),
                                 .width = 6,
                                 .expected = "C:\\   "},
                      RenderCase{.name = "green_cell_on",
                                 .value = colored("C:\\", Color::Green),
                                 .colour = true,
                                 .width = 6,
                                 .expected = "<ESC>[32mC:\\   <ESC>[0m"},
                      RenderCase{.name = "empty_red_on",
                                 .value = colored("", Color::Red),
                                 .colour = true,
                                 .expected = "<ESC>[31m<ESC>[0m"},
                      RenderCase{.name = "empty_red_width",
                                 .value = colored("", Color::Red),
                                 .colour = true,
                                 .width = 10,
                                 .expected = "<ESC>[31m          <ESC>[0m"},
                      RenderCase{.name = "long_text_never_cut",
                                 .value = colored("twelve chars", Color::Green),
                                 .colour = true,
                                 .width = 10,
                                 .expected = "<ESC>[32mtwelve chars<ESC>[0m"},
                      RenderCase{.name = "exact_width_no_fill",
                                 .value = colored("0123456789", Color::Green),
                                 .width = 10,
                                 .expected = "0123456789"},
                      RenderCase{.name = "bold_green",
                                 .value = bold("Drive").set_foreground(Color::Green),
                                 .colour = true,
                                 .expected = "<ESC>[1;32mDrive<ESC>[0m"},
                      RenderCase{.name = "bold_alone",
                                 .value = bold("OPTIONS:"),
                                 .colour = true,
                                 .expected = "<ESC>[1mOPTIONS:<ESC>[0m"},
                      RenderCase{.name = "inner_reset_reopened",
                                 .value = colored("x\x1b[0my", Color::Red),
                                 .colour = true,
                                 .expected = "<ESC>[31mx<ESC>[0m<ESC>[31my<ESC>[0m"},
                      RenderCase{.name = "inner_reset_off",
                                 .value = colored("x\x1b[0my", Color::Red),
                                 .expected = "x<ESC>[0my"},
                      // Inserted sequences count towards the width, as the text's own do.
                      RenderCase{.name = "inner_reset_width",
                                 .value = colored("x\x1b[0my", Color::Red),
                                 .colour = true,
                                 .width = 13,
                                 .expected = "<ESC>[31mx<ESC>[0m<ESC>[31my  <ESC>[0m"},
                      RenderCase{.name = "two_resets",
                                 .value = colored("\x1b[0m\x1b[0m", Color::Blue),
                                 .colour = true,
                                 .expected = "<ESC>[34m<ESC>[0m<ESC>[34m<ESC>[0m<ESC>[34m<ESC>[0m"},
                      RenderCase{.name = "square_is_one_character",
                                 .value = colored("\u25A0", Color::Green),
                                 .width = 3,
                                 .expected = "\u25A0  "},
                      RenderCase{.name = "background_before_foreground",
                                 .value = with("w", Color::White, Color::Blue, 0),
                                 .colour = true,
                                 .expected = "<ESC>[44;37mw<ESC>[0m"},
                      RenderCase{.name = "styles_then_background_then_foreground",
                                 .value = with("s", Color::Yellow, Color::Red, Bold | Underline),
                                 .colour = true,
                                 .expected = "<ESC>[1;4;41;33ms<ESC>[0m"},
                      RenderCase{.name = "emission_order_not_bit_order",
                                 .value = with("f", {}, {}, 0xFF),
                                 .colour = true,
                                 .expected = "<ESC>[1;2;4;7;3;5;8;9mf<ESC>[0m"}),
    testing::RowName());

// Only colours and style decide plainness. Empty text with a colour or with bold is not plain, and
// a background alone is enough.
TEST(StyledText, PlainMeansNoColourAndNoStyleWhateverTheText) {
    EXPECT_TRUE(with("", {}, {}, 0).is_plain());
    EXPECT_FALSE(colored("", Color::Red).is_plain());
    EXPECT_FALSE(bold("").is_plain());
    EXPECT_FALSE(with("x", {}, Color::Blue, 0).is_plain());
}

// set_foreground replaces the foreground only; the background and the style bits survive.
TEST(StyledText, SetForegroundKeepsStyleAndBackground) {
    StyledText value = with("x", Color::Red, Color::Blue, Underline);
    value.set_foreground(Color::Green);
    EXPECT_EQ(value.foreground, Color(Color::Green));
    EXPECT_EQ(value.background, Color(Color::Blue));
    EXPECT_EQ(value.style, Underline);
}

// The colour decision is read when the sequence is built, not when the value is made, so one value
// gives different bytes after the decision changes.
TEST(StyledText, AsksTheColourDecisionAtEachRendering) {
    const StyledText value = colored("v", Color::Red);
    testing::set_colors(true);
    EXPECT_EQ(value.opening_sequence(), esc("<ESC>[31m"));
    testing::set_colors(false);
    EXPECT_EQ(value.opening_sequence(), "");
}

// The sink fails on every call. render succeeds while bytes wait in the buffer, and the newline
// forces the one sink call, which fails. From then on render returns false without calling the
// sink again, so calls stays 1.
TEST(StyledText, FailedStreamStopsTheRendering) {
    testing::set_colors(true);
    std::size_t calls = 0;
    OutputStream out([&calls](std::string_view) -> std::optional<std::string> {
        ++calls;
        return "disk full";
    });
    EXPECT_TRUE(colored("abc", Color::Red).render(out));  // still buffered: no newline yet
    EXPECT_FALSE(out.write("\n"));
    EXPECT_FALSE(colored("later", Color::Red).render(out));
    EXPECT_EQ(calls, 1u);
}

struct CodeCase {
    Color color;
    std::optional<std::string> colorterm;
    std::string foreground;
    std::string background;
};

// Basic colours use 30 to 37 and 40 to 47, bright ones 90 to 97 and 100 to 107. A true colour gets
// 38;2;r;g;b or 48;2;r;g;b only when COLORTERM is exactly "truecolor" or "24bit". Upper case, a
// leading space or an unset variable fall back to the nearest basic colour, here yellow (33 and
// 43).
TEST(ColorCodes, Table) {
    const std::vector<CodeCase> rows = {
        {Color::Black, {}, "30", "40"},
        {Color::White, {}, "37", "47"},
        {Color::BrightBlack, {}, "90", "100"},
        {Color::BrightWhite, {}, "97", "107"},
        {Color(Color::TrueColor, 255, 128, 0), "truecolor", "38;2;255;128;0", "48;2;255;128;0"},
        {Color(Color::TrueColor, 0, 7, 10), "24bit", "38;2;0;7;10", "48;2;0;7;10"},
        {Color(Color::TrueColor, 255, 128, 0), {}, "33", "43"},
        {Color(Color::TrueColor, 255, 128, 0), "TRUECOLOR", "33", "43"},
        {Color(Color::TrueColor, 255, 128, 0), " truecolor", "33", "43"},
    };
    for (const CodeCase& row : rows) {
        // ScopedEnvironment gives COLORTERM the row's value, or leaves it unset for nullopt, while
        // that row is checked.
        testing::ScopedEnvironment colorterm("COLORTERM", row.colorterm);
        EXPECT_EQ(foreground_code(row.color), row.foreground) << row.colorterm.value_or("unset");
        EXPECT_EQ(background_code(row.color), row.background) << row.colorterm.value_or("unset");
    }
}

// Ties go to the basic colour listed first, so 230,0,0 picks Red over BrightRed. A basic colour
// maps to itself, and mid grey 128 lands on BrightBlack.
TEST(ColorCodes, NearestBasicTakesTheFirstOfEqualDistances) {
    const std::vector<std::pair<Color, Color::Name>> rows = {
        {Color(Color::TrueColor, 230, 0, 0), Color::Red},  // 625 from Red and BrightRed
        {Color(Color::TrueColor, 0, 0, 0), Color::Black},
        {Color(Color::TrueColor, 255, 255, 255), Color::BrightWhite},
        {Color(Color::TrueColor, 90, 90, 250), Color::BrightBlue},
        {Color(Color::TrueColor, 128, 128, 128), Color::BrightBlack},
        {Color::Cyan, Color::Cyan},
    };
    for (const auto& [given, expected] : rows) {
        EXPECT_EQ(nearest_basic(given), Color(expected));
    }
}

}  // namespace
}  // namespace drivlet
