#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "app/process.hpp"
#include "style/console_mode.hpp"

namespace drivlet {
namespace {

// The console whose mode this run changed, and the mode it had. The console
// outlives the process, so the mode must be put back on every way out.
HANDLE changed_console = nullptr;
DWORD original_mode = 0;
std::atomic<bool> mode_changed{false};

void restore_console_mode() {
    if (mode_changed.exchange(false)) {
        ::SetConsoleMode(changed_console, original_mode);
    }
}

// Ctrl+C and Ctrl+Break end the process from another thread: put the mode
// back, then let the default handling end it.
BOOL WINAPI restore_on_break(DWORD) {
    restore_console_mode();
    return FALSE;
}

}  // namespace

// The console's mode changes only once colour is known to be on.
void begin_process() {}

bool prepare_terminal_for_colour() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return true;
    }
    const auto get_mode = [output](std::uint32_t& mode) {
        DWORD current = 0;
        const bool console = ::GetConsoleMode(output, &current) != 0;
        mode = current;
        return console;
    };
    // The mode to put back is noted before it changes, so that a break at any
    // moment finds it; the mode replaced lacks only the escape flag.
    const auto set_mode = [output](std::uint32_t mode) {
        changed_console = output;
        original_mode = mode & ~VIRTUAL_TERMINAL_PROCESSING;
        mode_changed = true;
        if (!::SetConsoleMode(output, mode)) {
            mode_changed = false;
            return false;
        }
        return true;
    };
    ::SetConsoleCtrlHandler(restore_on_break, TRUE);
    return switch_on_escape_sequences({.get_mode = get_mode, .set_mode = set_mode}).escapes_shown;
}

std::optional<std::string> end_process() {
    restore_console_mode();
    ::SetConsoleCtrlHandler(restore_on_break, FALSE);
    return std::nullopt;
}

void exit_process(int status) {
    std::exit(status);
}

}  // namespace drivlet
