#pragma once

#include <string>
#include <vector>

namespace drivlet {

// The argument list, program name first, as UTF-8. An argument that has no
// UTF-8 form is kept as bytes that can match no switch. One file per platform.
std::vector<std::string> argument_list(int argc, char** argv);

}  // namespace drivlet
