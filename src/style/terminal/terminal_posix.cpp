// Whether standard output is a terminal, on POSIX systems.
#include <unistd.h>

#include "style/terminal/terminal.hpp"

namespace drivlet {

bool stdout_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace drivlet
