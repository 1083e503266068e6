/*
 * Asks isatty whether the standard output descriptor is a terminal.
 */
#include <unistd.h>

#include "style/terminal.hpp"

namespace drivlet {

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace drivlet
