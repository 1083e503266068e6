// UTF-8 and UTF-16, code points and their terminal columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace drivlet {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Number of Unicode scalar values in UTF-8 text: every byte that does not
// continue a multi-byte sequence starts a character.
std::size_t count_characters(std::string_view utf8);

// Terminal columns of one character, as glibc's wcwidth counts them: two for
// East Asian Wide and Fullwidth, none for marks and format characters that
// draw nothing of their own and for the Hangul vowels and final consonants
// that join the consonant before them, one for the rest.
std::size_t column_width(char32_t code_point);

// One character of UTF-8 text, as a terminal lays it out. A byte that starts
// no valid sequence stands alone and takes a column, unless it continues one,
// so that broken text measures as its characters were counted.
struct Utf8Character {
    std::size_t length;
    std::size_t columns;
};
Utf8Character character_at(std::string_view utf8, std::size_t at);

// Terminal columns of UTF-8 text; escape sequences are not told apart.
std::size_t count_columns(std::string_view utf8);

bool is_valid_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

constexpr bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
constexpr bool is_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Calls visit(code_point) for each character of UTF-16 text; an unpaired
// surrogate arrives as U+FFFD.
template <typename Visit>
void for_each_code_point(std::u16string_view units, Visit&& visit) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (is_high_surrogate(unit) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            visit(
                static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else if (is_surrogate(unit)) {
            visit(REPLACEMENT_CHARACTER);
        } else {
            visit(static_cast<char32_t>(unit));
        }
    }
}

std::string utf16_to_utf8(std::u16string_view units);

// False when any surrogate stands unpaired: such text has no UTF-8 form.
bool is_valid_utf16(std::u16string_view units);

// Each byte that does not belong to a valid sequence becomes U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

}  // namespace drivlet
