#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace drivlet {

// Size of each name buffer handed to the volume query, in UTF-16 units.
inline constexpr std::size_t NAME_BUFFER_UNITS = 261;

// Converts a name the platform wrote, up to its first NUL, to UTF-8. It never
// fails: an unpaired surrogate and every control character become U+FFFD, one
// for one, so a label from a hostile medium can neither drive the terminal nor
// break a line of the report.
std::string wide_to_text(std::u16string_view buffer);

}  // namespace drivlet
