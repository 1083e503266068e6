// Text widened to a column width, in terminal columns.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "style/text/text_width.hpp"

namespace drivlet {
namespace {

TEST(WidthRule, CountsCharactersAndNeverCuts) {
    const std::vector<std::tuple<std::string, std::optional<std::size_t>, std::string>> rows = {
        {"abc", std::nullopt, "abc"},
        {"abc", 0, "abc"},
        {"abc", 5, "abc  "},
        {"", 3, "   "},
        {"\u25A0", 3, "\u25A0  "},
        {"toolongtext", 4, "toolongtext"},
        // Counted in terminal columns: wide characters take two, marks none.
        {"\u65E5\u672C", 6, "\u65E5\u672C  "},
        {"\u65E5\u672C", 4, "\u65E5\u672C"},
        {"\u65E5\u672C", 3, "\u65E5\u672C"},
        {"e\u0301t\u00E9", 5, "e\u0301t\u00E9  "},
        {"\U0001F4BE", 3, "\U0001F4BE "},
    };
    for (const auto& [text, width, expected] : rows) {
        EXPECT_EQ(widened(text, width), expected) << text;
    }
}

}  // namespace
}  // namespace drivlet
