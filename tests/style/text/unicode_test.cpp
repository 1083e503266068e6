// UTF-8, UTF-16 and terminal columns.
#include <gtest/gtest.h>

#include <algorithm>

#include "style/text/column_width_table.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

// count_characters counts scalar values, not bytes: "\xF0\x9F\x92\xBE" is one four-byte code
// point, so with the five bytes of " disk" the count is 1 + 5 = 6.
TEST(Unicode, CountsScalarValues) {
    EXPECT_EQ(count_characters(""), 0u);
    EXPECT_EQ(count_characters("abc"), 3u);
    EXPECT_EQ(count_characters("\u25A0"), 1u);
    EXPECT_EQ(count_characters("\xF0\x9F\x92\xBE disk"), 6u);
}

// Rows sample each width class. Combining marks, the joiner, variation selectors, format
// characters and Hangul medial and final jamo take zero columns. Wide and fullwidth characters and
// emoji take two. Everything else takes one, including the escape control U+001B and the soft
// hyphen U+00AD. The last rows expect two even for unassigned points in the wide ranges and
// planes, and one for U+2E9A and U+10FFFF.
TEST(Unicode, ColumnWidthOfKnownCharacters) {
    const std::vector<std::pair<char32_t, std::size_t>> rows = {
        {U'A', 1},          {U'\x1b', 1},       {U'\u00E9', 1},     {U'\u25A0', 1},
        {U'\u20AC', 1},     {U'\uFFFD', 1},     {U'\uFF61', 1},      // halfwidth katakana stop
        {U'\u0301', 0},     {U'\u20DD', 0},     {U'\u200D', 0},      // Mn, Me, the joiner
        {U'\uFE0F', 0},     {U'\U000E0100', 0},                      // variation selectors
        {U'\u302A', 0},     {U'\u3099', 0},                          // marks within wide blocks
        {U'\u200B', 0},     {U'\u200C', 0},     {U'\u2060', 0},      // format characters (Cf)
        {U'\uFFF9', 0},     {U'\uFFFB', 0},     {U'\U0001D173', 0},  // annotation, music format
        {U'\u1160', 0},     {U'\u11A8', 0},  // Hangul vowel, final consonant
        {U'\uD7B0', 0},     {U'\uD7FB', 0},  // the same, extended
        {U'\u00AD', 1},     {U'\u0600', 1},     {U'\U000110BD', 1},  // format characters, seen
        {U'\u3248', 2},     {U'\u4DC0', 2},                          // wide among ideographs
        {U'\u1100', 2},     {U'\u3042', 2},     {U'\u30E9', 2},      // Hangul jamo, kana
        {U'\u65E5', 2},     {U'\uAC00', 2},     {U'\uD7A3', 2},      // ideograph, Hangul syllables
        {U'\u3000', 2},     {U'\uFF21', 2},     {U'\uFFE6', 2},      // fullwidth forms
        {U'\U0001F4BE', 2}, {U'\U0001F600', 2}, {U'\U0001F3FB', 2},  // emoji
        {U'\u4DBF', 2},     {U'\U0002FFFD', 2}, {U'\U0003FFFD', 2},  // wide even unassigned
        {U'\u2E9A', 1},     {U'\U0010FFFF', 1},
    };
    // The hex output names the failing code point when a row disagrees.
    for (const auto& [code_point, columns] : rows) {
        EXPECT_EQ(column_width(code_point), columns)
            << std::hex << static_cast<unsigned>(code_point);
    }
}

// COLUMN_WIDTH_RANGES must be ordered and disjoint: each range has first <= last, and each range's
// first lies above the previous range's last.
TEST(Unicode, ColumnWidthTableIsSortedAndNamesItsVersion) {
    // The glibc comparison test checks this same constant against the header of DerivedAge.txt, so
    // the table and the Unicode data must change together.
    EXPECT_EQ(COLUMN_WIDTH_UNICODE_VERSION, "15.0.0");
    for (std::size_t i = 0; i < COLUMN_WIDTH_RANGES.size(); ++i) {
        const ColumnWidthRange& range = COLUMN_WIDTH_RANGES[i];
        EXPECT_LE(range.first, range.last);
        // The table lists only code points that do not take one column. The rows above expect one
        // column for points such as U+10FFFF, so a range of width one is rejected here.
        EXPECT_NE(range.columns, 1u);
        if (i > 0) {
            EXPECT_LT(COLUMN_WIDTH_RANGES[i - 1].last, range.first);
        }
    }
}

TEST(Unicode, CountsColumns) {
    const std::vector<std::pair<std::string, std::size_t>> rows = {
        {"", 0},
        {"abc", 3},
        {"\x1b[31m", 5},  // an escape sequence is not told apart
        {"\u65E5\u672C\u8A9E\u30E9\u30D9\u30EB", 12},
        {"\uFF21\uFF22\uFF23 \uFF44\uFF49\uFF53\uFF4B", 15},
        {"\U0001F4BE\U0001F4BF", 4},
        {"e\u0301te\u0301 cafe\u0301", 8},
        {"\U0001F468\u200D\U0001F469", 4},
        // Broken UTF-8 measures as its characters are counted.
        {"\xFF", 1},
        {"a\x80", 1},
        {"\xC3", 1},
        {"\xE6\x97", 1},
        {"\xED\xA0\x80", 1},
    };
    for (const auto& [text, columns] : rows) {
        EXPECT_EQ(count_columns(text), columns) << ::testing::PrintToString(text);
        // For printable ASCII, columns and characters must agree one for one. This ties
        // count_columns to count_characters.
        if (std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7F; })) {
            EXPECT_EQ(count_columns(text), count_characters(text));
        }
    }
}

// Each false row breaks UTF-8 in a different way: a truncated sequence, an overlong form, an
// encoded surrogate, a value above U+10FFFF, a byte never used in UTF-8, and a stray continuation
// byte.
TEST(Unicode, ValidUtf8) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"", true},
        {"plain", true},
        {"\u00E9\u25A0\U0001F4BE", true},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xFF", false},
        {"a\x80", false},
    };
    for (const auto& [bytes, valid] : rows) {
        EXPECT_EQ(is_valid_utf8(bytes), valid) << ::testing::PrintToString(bytes);
    }
}

// Each bad unit becomes U+FFFD and the text around it is kept. A lone surrogate in UTF-16 becomes
// one replacement. A truncated UTF-8 sequence becomes one replacement per byte, so "\xE2\x96"
// gives two.
TEST(Unicode, Utf16RoundTripAndReplacement) {
    EXPECT_EQ(utf16_to_utf8(u"A\u00E9\U0001F4BE"), "A\u00E9\U0001F4BE");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, u'\xDC00')), "\uFFFD");
    EXPECT_EQ(utf16_to_utf8(u"\xD800x"), "\uFFFDx");
    EXPECT_EQ(utf8_to_utf16("A\u00E9\U0001F4BE"), u"A\u00E9\U0001F4BE");
    EXPECT_EQ(utf8_to_utf16("a\xFFz"), u"a\uFFFDz");
    EXPECT_EQ(utf8_to_utf16("\xE2\x96"), u"\uFFFD\uFFFD");
}

// A surrogate is valid only as a high unit followed by a low one. "x\xDC00\xD800" has both halves,
// but in reverse order, so it fails.
TEST(Unicode, ValidUtf16) {
    EXPECT_TRUE(is_valid_utf16(u""));
    EXPECT_TRUE(is_valid_utf16(u"plain \uFFFD \U0001F4BE"));
    EXPECT_FALSE(is_valid_utf16(std::u16string(1, u'\xD800')));
    EXPECT_FALSE(is_valid_utf16(std::u16string(1, u'\xDC00')));
    EXPECT_FALSE(is_valid_utf16(u"x\xDC00\xD800"));
}

}  // namespace
}  // namespace drivlet
