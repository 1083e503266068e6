#pragma once

#include <string>
#include <string_view>

namespace drivlet {

// True for a character that would drive the terminal or change what it shows
// rather than be read: control characters, direction controls, line breaks,
// and the invisible characters that take no place yet count as text.
bool is_unsafe_character(char32_t code_point);

// Text from outside (a volume's name, the program's name) made fit to print:
// each unsafe character, unpaired surrogate and byte that is not UTF-8 becomes
// U+FFFD, one for one, so it shows where it stood and takes a column.
std::string safe_text(std::u16string_view units);
std::string safe_text(std::string_view utf8);

}  // namespace drivlet
