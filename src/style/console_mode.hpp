#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace drivlet {

// A Windows console shows escape sequences as colours only in this mode
// (ENABLE_VIRTUAL_TERMINAL_PROCESSING); without it they appear as text.
inline constexpr std::uint32_t VIRTUAL_TERMINAL_PROCESSING = 0x0004;

// The two console calls the switch needs, so that it can be tried on a made-up
// console: reading the output mode (false: not a console), and setting it.
struct ConsoleModeCalls {
    std::function<bool(std::uint32_t& mode)> get_mode;
    std::function<bool(std::uint32_t mode)> set_mode;
};

struct EscapeSwitch {
    bool escapes_shown = false;
    // The mode the console had, when the switch changed it.
    std::optional<std::uint32_t> mode_to_restore;
};

// Turns escape-sequence processing on where the output is a console that lacks
// it. Files and pipes, and consoles that have it already, are left as they are.
// A console that refuses the mode (Windows before 10) cannot show colours.
EscapeSwitch switch_on_escape_sequences(const ConsoleModeCalls& console);

}  // namespace drivlet
