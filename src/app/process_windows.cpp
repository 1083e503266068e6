// What a run sets up and undoes on Windows: the console's mode and Ctrl+C.
#include <windows.h>

#include <cstdlib>

#include "app/process.hpp"
#include "style/output_sink_windows.hpp"

namespace drivlet {
namespace {

// Ctrl+C, Ctrl+Break and a closing window end the process from a thread of
// their own: the console gets its mode back, then the default handling ends
// the process as it always does.
BOOL WINAPI stop_on_break(DWORD) {
    standard_console().stop_for_break();
    return FALSE;
}

}  // namespace

void begin_process() {}

bool prepare_terminal_for_colour() {
    // In place before the switch: a break at any moment finds the mode
    // either unchanged or changed and noted.
    ::SetConsoleCtrlHandler(stop_on_break, TRUE);
    return standard_console().switch_on_escape_sequences();
}

std::optional<std::string> end_process() {
    standard_console().restore_mode();
    ::SetConsoleCtrlHandler(stop_on_break, FALSE);
    return std::nullopt;
}

void exit_process(int status) {
    std::exit(status);
}

}  // namespace drivlet
