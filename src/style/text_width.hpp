#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "style/output_stream.hpp"

namespace drivlet {

// Writes the text, then as many spaces as it falls short of the width, counted
// in characters. A longer text is written whole: columns shift, nothing is cut.
bool write_widened(OutputStream& out, std::string_view text, std::optional<std::size_t> width);

}  // namespace drivlet
