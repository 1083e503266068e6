// Text from outside made fit to print.
#include <gtest/gtest.h>

#include "style/text/safe_text.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

// What each must print as, from UTF-8 and from UTF-16 alike.
const std::vector<std::pair<std::u16string, std::string>> ROWS = {
    {u"", ""},
    {u"drivlet", "drivlet"},
    {u"\u65E5\u672C\u8A9E e\u0301 \U0001F4BE", "\u65E5\u672C\u8A9E e\u0301 \U0001F4BE"},
    // A window title, a bell and a cleared screen.
    {u"\x1b]0;owned\x07\x1b[2J", "\uFFFD]0;owned\uFFFD\uFFFD[2J"},
    {u"abc\u202Edef", "abc\uFFFDdef"},
    // Invisible, yet counted: each shows as what it is, one for one.
    {u"\u2060\u2060\u2060\u2060\u2060\u2060X", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDX"},
    {u"\u2060\u2061\u2062\u2063\u2064", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {u"\u206A\u206B\u206C\u206D\u206E\u206F", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    {u"a\u00ADb\u180Ec\uFEFFd", "a\uFFFDb\uFFFDc\uFFFDd"},
    {u"\U000E0000\U000E0001\U000E0041\U000E007F", "\uFFFD\uFFFD\uFFFD\uFFFD"},
    // Their neighbours are ordinary text.
    {u"\u00AC\u00AE\u180D\u180F\u205F\u2065\u2070\uFEFE\uFF00\U000E0080\U000E0100",
     "\u00AC\u00AE\u180D\u180F\u205F\u2065\u2070\uFEFE\uFF00\U000E0080\U000E0100"},
};

TEST(SafeText, FromUtf16) {
    for (const auto& [units, text] : ROWS) {
        EXPECT_EQ(safe_text(units), text) << ::testing::PrintToString(text);
    }
}

TEST(SafeText, FromUtf8) {
    for (const auto& [units, text] : ROWS) {
        const std::string utf8 = utf16_to_utf8(units);
        EXPECT_EQ(safe_text(std::string_view(utf8)), text) << ::testing::PrintToString(text);
    }
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", ""},
        {"C:\\Program Files\\drivlet.exe", "C:\\Program Files\\drivlet.exe"},
        {"dr\x1b]0;owned\x07iv\u202Elet", "dr\uFFFD]0;owned\uFFFDiv\uFFFDlet"},
        {"\u2060\u2060X\uFEFF", "\uFFFD\uFFFDX\uFFFD"},
        // Bytes that are not UTF-8 each show as one replacement character.
        {"a\xFF\xFE"
         "b",
         "a\uFFFD\uFFFDb"},
        {"\xC3(", "\uFFFD("},
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},
        {"\u00E9t\u00E9 \u65E5\u672C", "\u00E9t\u00E9 \u65E5\u672C"},
    };
    for (const auto& [bytes, text] : rows) {
        EXPECT_EQ(safe_text(std::string_view(bytes)), text) << ::testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace drivlet
