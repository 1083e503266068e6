// The width table against glibc's wcwidth in C.UTF-8, over every assigned code point.
#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "style/text/column_width_table.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Code points that are no printable text: wcwidth gives them no width (-1,
// or 0 for NUL, the end of a wide string), the table one column. Labels and
// program names carry none of them but as U+FFFD, or end at NUL.
constexpr std::array<CodeRange, 5> NOT_TEXT = {{
    {0x0000, 0x001F},  // C0 controls
    {0x007F, 0x009F},  // DEL and the C1 controls
    {0x2028, 0x2029},  // line and paragraph separators
    {0xD800, 0xDFFF},  // surrogates: halves of UTF-16 pairs, never characters
    {0xFDD0, 0xFDEF},  // noncharacters; the last two code points of each plane are too
}};

// Unicode versions newer than glibc's locale data: wcwidth knows none of
// their characters (-1), so only the table measures them.
constexpr std::array<std::string_view, 1> VERSIONS_NEWER_THAN_GLIBC = {{
    "15.0",  // 4,489 characters (CJK Extension H, Kawi, new emoji...); glibc 2.36 has 14.0.0
}};

bool is_text(char32_t code_point) {
    const bool plane_end = (code_point & 0xFFFE) == 0xFFFE;
    return !plane_end && std::none_of(NOT_TEXT.begin(), NOT_TEXT.end(), [&](const CodeRange& r) {
        return code_point >= r.first && code_point <= r.last;
    });
}

struct AssignedRange {
    char32_t first;
    char32_t last;
    std::string age;  // the Unicode version that assigned it, as "15.0"
};

// DerivedAge.txt of the Unicode Character Database: every assigned code point
// with the version that assigned it. The first line names the file's version.
struct DerivedAge {
    std::string version;
    std::vector<AssignedRange> ranges;
};

DerivedAge read_derived_age(const std::string& path) {
    DerivedAge data;
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    constexpr std::string_view NAME = "# DerivedAge-";
    if (line.starts_with(NAME) && line.ends_with(".txt")) {
        data.version = line.substr(NAME.size(), line.size() - NAME.size() - 4);
    }
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        const std::size_t semicolon = line.find(';');
        if (semicolon == std::string::npos) {
            continue;
        }
        const std::string codes = line.substr(0, semicolon);
        const std::size_t dots = codes.find("..");
        AssignedRange range{};
        range.first = static_cast<char32_t>(std::stoul(codes.substr(0, dots), nullptr, 16));
        range.last = dots == std::string::npos
                         ? range.first
                         : static_cast<char32_t>(std::stoul(codes.substr(dots + 2), nullptr, 16));
        std::istringstream(line.substr(semicolon + 1)) >> range.age;
        data.ranges.push_back(range);
    }
    return data;
}

// wcwidth as C.UTF-8 measures, for this thread only, while it lives.
class Utf8Locale {
  public:
    Utf8Locale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) {
        if (locale_ != locale_t{}) {
            previous_ = uselocale(locale_);
        }
    }
    ~Utf8Locale() {
        if (locale_ != locale_t{}) {
            uselocale(previous_);
            freelocale(locale_);
        }
    }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;
    bool ready() const { return locale_ != locale_t{}; }

  private:
    locale_t locale_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

// Runs of code points where the two disagree alike, for a readable failure.
struct Disagreement {
    char32_t first;
    char32_t last;
    std::size_t table;
    int wcwidth;
};

std::string describe(std::vector<Disagreement> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Disagreement& a, const Disagreement& b) { return a.first < b.first; });
    std::ostringstream text;
    text << std::hex << std::uppercase;
    for (const Disagreement& run : runs) {
        text << "U+" << static_cast<unsigned>(run.first) << "..U+"
             << static_cast<unsigned>(run.last) << ": table " << run.table << ", wcwidth "
             << std::dec << run.wcwidth << std::hex << "\n";
    }
    return text.str();
}

TEST(ColumnWidth, AgreesWithGlibcForEveryAssignedCharacter) {
    const DerivedAge assigned =
        read_derived_age(std::string(UNICODE_DATA_FOLDER) + "/DerivedAge.txt");
    ASSERT_EQ(assigned.version, COLUMN_WIDTH_UNICODE_VERSION)
        << "the table and " << UNICODE_DATA_FOLDER << " must be of one Unicode version";
    const Utf8Locale locale;
    ASSERT_TRUE(locale.ready()) << "no C.UTF-8 locale";

    std::vector<Disagreement> runs;
    std::size_t compared = 0;
    for (const AssignedRange& range : assigned.ranges) {
        const bool newer =
            std::find(VERSIONS_NEWER_THAN_GLIBC.begin(), VERSIONS_NEWER_THAN_GLIBC.end(),
                      range.age) != VERSIONS_NEWER_THAN_GLIBC.end();
        for (char32_t c = range.first; c <= range.last; ++c) {
            const int expected = wcwidth(static_cast<wchar_t>(c));
            if (!is_text(c) || (newer && expected == -1)) {
                continue;
            }
            ++compared;
            const std::size_t columns = column_width(c);
            if (expected >= 0 && columns == static_cast<std::size_t>(expected)) {
                continue;
            }
            if (!runs.empty() && runs.back().last + 1 == c && runs.back().table == columns &&
                runs.back().wcwidth == expected) {
                runs.back().last = c;
            } else {
                runs.push_back({c, c, columns, expected});
            }
        }
    }
    EXPECT_GT(compared, 0u);
    EXPECT_TRUE(runs.empty()) << describe(runs);
}

}  // namespace
}  // namespace drivlet
