// The argument list of the run, as the platform gives it.
#pragma once

#include <string>
#include <vector>

namespace drivlet {

// The argument list, program name first, as UTF-8. One file per platform. On
// Linux the arguments are bytes and are kept as they are, so one that is not
// UTF-8 can match no switch; on Windows each unpaired surrogate of an argument
// becomes U+FFFD, which no switch holds either.
std::vector<std::string> argument_list(int argc, char** argv);

}  // namespace drivlet
