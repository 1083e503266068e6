// Text from outside made fit to print.
#include "style/text/safe_text.hpp"

#include <algorithm>
#include <array>

#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

struct CharacterRange {
    char32_t first;
    char32_t last;
};

// What a medium's label or a program's name could use to drive the terminal,
// to rearrange a line or to hide in it, rather than to be read.
constexpr std::array<CharacterRange, 14> UNSAFE_CHARACTERS = {{
    {0x0000, 0x001F},    // C0 controls: escape sequences, line breaks, bells
    {0x007F, 0x009F},    // DEL and the C1 controls, CSI among them
    {0x00AD, 0x00AD},    // soft hyphen: shown by some terminals, not by others
    {0x061C, 0x061C},    // Arabic letter mark: invisible direction
    {0x180E, 0x180E},    // Mongolian vowel separator: an invisible format mark
    {0x200B, 0x200B},    // zero-width space
    {0x200E, 0x200F},    // left-to-right and right-to-left marks
    {0x2028, 0x2029},    // line and paragraph separators
    {0x202A, 0x202E},    // bidirectional embeddings and overrides
    {0x2060, 0x2064},    // word joiner and invisible operators
    {0x2066, 0x2069},    // bidirectional isolates
    {0x206A, 0x206F},    // deprecated shaping and digit controls
    {0xFEFF, 0xFEFF},    // zero-width no-break space (byte order mark)
    {0xE0000, 0xE007F},  // tag characters: invisible, yet text
}};

bool is_unsafe_character(char32_t code_point) {
    return std::any_of(UNSAFE_CHARACTERS.begin(), UNSAFE_CHARACTERS.end(),
                       [code_point](const CharacterRange& range) {
                           return code_point >= range.first && code_point <= range.last;
                       });
}

}  // namespace

std::string safe_text(std::u16string_view units) {
    std::string text;
    text.reserve(units.size());
    for_each_code_point(units, [&text](char32_t c) {
        append_utf8(text, is_unsafe_character(c) ? REPLACEMENT_CHARACTER : c);
    });
    return text;
}

std::string safe_text(std::string_view utf8) {
    return safe_text(utf8_to_utf16(utf8));
}

}  // namespace drivlet
