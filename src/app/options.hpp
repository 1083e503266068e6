// The three switches of the command line.
#pragma once

#include <span>
#include <string>

namespace drivlet {

struct Options {
    bool verbose = false;
    bool no_color = false;
    bool help = false;
};

// Exact, case-sensitive matches anywhere in the list, element 0 included;
// everything else is ignored.
Options parse_options(std::span<const std::string> arguments);

}  // namespace drivlet
