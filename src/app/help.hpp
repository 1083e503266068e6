// The help screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "style/terminal/output_stream.hpp"

namespace drivlet {

inline constexpr std::size_t OPTION_COLUMN_WIDTH = 20;

// "Drivlet <version>" and the product line, the latter ending in column 70.
std::string banner_line(std::string_view version);

// The 29 lines of the help screen, each written with one call; the stream
// remembers whether they all arrived.
void print_help(OutputStream& out, std::string_view program_name);

}  // namespace drivlet
