// Text widened to a column width, in terminal columns.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// The text, then as many spaces as it falls short of the width, counted in
// terminal columns, so that wide and combining characters line up as Latin
// text does. A longer text stays whole: columns shift, nothing is cut.
std::string widened(std::string_view text, std::optional<std::size_t> width);

}  // namespace drivlet
