// Whether standard output is an interactive terminal.
#pragma once

namespace drivlet {

// Whether standard output is an interactive terminal; one file per platform.
bool stdout_is_terminal();

}  // namespace drivlet
