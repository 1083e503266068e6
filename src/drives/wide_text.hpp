// Names from the platform, UTF-16 to cleaned UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace drivlet {

// Size of each name buffer handed to the volume query, in UTF-16 units.
inline constexpr std::size_t NAME_BUFFER_UNITS = 261;

// Converts a name the platform wrote, up to its first NUL, to UTF-8. It never
// fails: an unpaired surrogate, every control character and every invisible
// character that steers direction, breaks lines or hides in the text becomes
// U+FFFD, one for one, so a label from a hostile medium can neither drive the
// terminal nor break or reorder a line of the report, and widths stay as counted.
std::string wide_to_text(std::u16string_view buffer);

}  // namespace drivlet
