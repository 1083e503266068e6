// Names from the platform, UTF-16 to cleaned UTF-8.
#include <gtest/gtest.h>

#include "drives/wide_text.hpp"

namespace drivlet {
namespace {

TEST(WideToText, Table) {
    const std::vector<std::pair<std::u16string, std::string>> rows = {
        {u"", ""},
        {std::u16string(u"\0junk", 5), ""},
        {std::u16string(u"Data\0After", 10), "Data"},
        {u"Caf\u00E9 \u25A0", "Caf\u00E9 \u25A0"},
        {u"\U0001F4BE", "\U0001F4BE"},             // a pair is one character
        {std::u16string(1, u'\xDC00'), "\uFFFD"},  // lone low surrogate
        {std::u16string(u"a\xD800"
                        "b"),
         "a\uFFFD"
         "b"},                                              // lone high surrogate
        {std::u16string(u"\xDC00\xD800"), "\uFFFD\uFFFD"},  // reversed pair
        // Control characters would drive the terminal or break the line.
        {u"\x1b]0;owned\x07\x1b[2J", "\uFFFD]0;owned\uFFFD\uFFFD[2J"},
        {u"two\nlines\r", "two\uFFFDlines\uFFFD"},
        {u"\x7f\x80\x9f\xA0", "\uFFFD\uFFFD\uFFFD\u00A0"},
        // Direction controls would reverse the rest of the row.
        {u"abc\u202Edef", "abc\uFFFDdef"},
        {u"\u202A\u202B\u202C\u202D", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"\u2066\u2067\u2068\u2069", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {u"\u200E\u200F\u061C", "\uFFFD\uFFFD\uFFFD"},
        // Invisible breaks and spaces would hide or split text.
        {u"a\u200Bb\u2028c\u2029", "a\uFFFDb\uFFFDc\uFFFD"},
        // Invisible characters that would still be counted as text.
        {u"\u2060\u2060\u2060\u2060\u2060\u2060X", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDX"},
        {u"\u2064\u206A\u206F\uFEFF\u00AD\u180E\U000E0001\U000E007F",
         "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Their neighbours, and right-to-left letters, are ordinary text.
        {u"\u200A\u200C\u200D\u2027\u202F\u2065\u2070\U000E0080",
         "\u200A\u200C\u200D\u2027\u202F\u2065\u2070\U000E0080"},
        {u"\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645",
         "\u05E9\u05DC\u05D5\u05DD \u0633\u0644\u0627\u0645"},
    };
    for (const auto& [units, text] : rows) {
        EXPECT_EQ(wide_to_text(units), text) << ::testing::PrintToString(text);
    }
}

TEST(WideToText, UsesAFullBufferWithoutNul) {
    const std::u16string full(NAME_BUFFER_UNITS, u'x');
    EXPECT_EQ(wide_to_text(full), std::string(NAME_BUFFER_UNITS, 'x'));
}

}  // namespace
}  // namespace drivlet
