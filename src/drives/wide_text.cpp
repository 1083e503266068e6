#include "drives/wide_text.hpp"

#include <algorithm>
#include <array>

#include "style/unicode.hpp"

namespace drivlet {
namespace {

struct CharacterRange {
    char32_t first;
    char32_t last;
};

// Characters that a medium's label or file-system name could use to drive the
// terminal or to rearrange what it shows, rather than to be read.
constexpr std::array<CharacterRange, 8> UNSAFE_CHARACTERS = {{
    {0x0000, 0x001F},  // C0 controls: escape sequences, line breaks, bells
    {0x007F, 0x009F},  // DEL and the C1 controls, CSI among them
    {0x061C, 0x061C},  // Arabic letter mark: invisible direction
    {0x200B, 0x200B},  // zero-width space
    {0x200E, 0x200F},  // left-to-right and right-to-left marks
    {0x2028, 0x2029},  // line and paragraph separators
    {0x202A, 0x202E},  // bidirectional embeddings and overrides
    {0x2066, 0x2069},  // bidirectional isolates
}};

bool is_unsafe(char32_t c) {
    return std::any_of(
        UNSAFE_CHARACTERS.begin(), UNSAFE_CHARACTERS.end(),
        [c](const CharacterRange& range) { return c >= range.first && c <= range.last; });
}

}  // namespace

std::string wide_to_text(std::u16string_view buffer) {
    const std::size_t end = buffer.find(u'\0');
    std::string text;
    text.reserve(end == std::u16string_view::npos ? buffer.size() : end);
    for_each_code_point(buffer.substr(0, end), [&text](char32_t c) {
        append_utf8(text, is_unsafe(c) ? REPLACEMENT_CHARACTER : c);
    });
    return text;
}

}  // namespace drivlet
