// Text from outside made fit to print.
#pragma once

#include <string>
#include <string_view>

namespace drivlet {

// Text from outside (a volume's name, the program's name) made fit to print:
// each unsafe character, unpaired surrogate and byte that is not UTF-8 becomes
// U+FFFD, one for one, so it shows where it stood and takes a column.
std::string safe_text(std::u16string_view units);
std::string safe_text(std::string_view utf8);

}  // namespace drivlet
