/*
 * Turns on escape processing for a console that lacks it, and returns the previous mode so it can
 * be restored.
 */
#include "style/console_mode.hpp"

namespace drivlet {

EscapeSwitch switch_on_escape_sequences(const ConsoleModeCalls& console) {
    std::uint32_t mode = 0;
    // A failed read means a file or pipe, where escapes count as shown; a console that already has
    // the mode needs nothing restored.
    if (!console.get_mode(mode) || (mode & VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return {.escapes_shown = true};
    }
    if (!console.set_mode(mode | VIRTUAL_TERMINAL_PROCESSING)) {
        return {.escapes_shown = false};
    }
    return {.escapes_shown = true, .mode_to_restore = mode};
}

}  // namespace drivlet
