/*
 * These tests check the unicode header directly under style against the same cases the text folder
 * tests: counting scalar values, UTF-8 validity, conversion between UTF-8 and UTF-16 with U+FFFD
 * replacement, and UTF-16 validity. Both headers are expected to give identical answers for these
 * rows.
 */
#include <gtest/gtest.h>

#include "style/unicode.hpp"

namespace drivlet {
namespace {

TEST(Unicode, CountsScalarValues) {
    EXPECT_EQ(count_characters(""), 0u);
    EXPECT_EQ(count_characters("abc"), 3u);
    EXPECT_EQ(count_characters("\u25A0"), 1u);
    // The emoji's four bytes count as one character, so the total is 1 + 5 = 6.
    EXPECT_EQ(count_characters("\xF0\x9F\x92\xBE disk"), 6u);
}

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

TEST(Unicode, Utf16RoundTripAndReplacement) {
    EXPECT_EQ(utf16_to_utf8(u"A\u00E9\U0001F4BE"), "A\u00E9\U0001F4BE");
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, u'\xDC00')), "\uFFFD");
    EXPECT_EQ(utf16_to_utf8(u"\xD800x"), "\uFFFDx");
    EXPECT_EQ(utf8_to_utf16("A\u00E9\U0001F4BE"), u"A\u00E9\U0001F4BE");
    EXPECT_EQ(utf8_to_utf16("a\xFFz"), u"a\uFFFDz");
    // A three-byte sequence cut after two bytes yields two replacements, one per byte read.
    EXPECT_EQ(utf8_to_utf16("\xE2\x96"), u"\uFFFD\uFFFD");
}

TEST(Unicode, ValidUtf16) {
    EXPECT_TRUE(is_valid_utf16(u""));
    EXPECT_TRUE(is_valid_utf16(u"plain \uFFFD \U0001F4BE"));
    EXPECT_FALSE(is_valid_utf16(std::u16string(1, u'\xD800')));
    EXPECT_FALSE(is_valid_utf16(std::u16string(1, u'\xDC00')));
    EXPECT_FALSE(is_valid_utf16(u"x\xDC00\xD800"));
}

}  // namespace
}  // namespace drivlet
