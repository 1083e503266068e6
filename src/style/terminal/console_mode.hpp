// The console's escape-sequence mode, and the lock that keeps Ctrl+C off writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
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

// The process's console behind one lock. Ctrl+C arrives on a thread of its own
// while the run goes on writing: the lock lets it put the mode back only
// between two writes and never between changing the mode and noting the old
// one. It then keeps the lock, so nothing reaches the console once the mode is
// back, and the run waits at its next write until Windows ends the process.
class ConsoleGuard {
  public:
    explicit ConsoleGuard(ConsoleModeCalls calls);
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

    // Whether escape sequences will show as colours; switches the mode on
    // where it must, and notes the mode to put back.
    bool switch_on_escape_sequences();

    // Makes one write to the console under the lock. After a break it makes
    // none and answers false; it then never waits, so that exit handlers run
    // by the break's own thread cannot wait for themselves.
    bool write(const std::function<void()>& write_call);

    // The run's end: puts the mode back if the run changed it.
    void restore_mode();

    // Ctrl+C, Ctrl+Break or a closing window: puts the mode back, once, and
    // keeps the lock until the process ends.
    void stop_for_break();

  private:
    void restore_locked();

    ConsoleModeCalls calls_;
    std::mutex lock_;
    std::optional<std::uint32_t> mode_to_restore_;
    std::atomic<bool> stopped_{false};
};

}  // namespace drivlet
