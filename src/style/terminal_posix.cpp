#include <unistd.h>

#include "style/color_policy.hpp"

namespace drivlet {

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace drivlet
