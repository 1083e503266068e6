// Switching the console's escape-sequence mode on, and putting it back.
#include "style/terminal/console_mode.hpp"

#include <utility>

namespace drivlet {

EscapeSwitch switch_on_escape_sequences(const ConsoleModeCalls& console) {
    std::uint32_t mode = 0;
    // A mode that cannot be read (a file or pipe) and a mode that already has processing on both
    // count as showing escapes, with nothing to restore.
    if (!console.get_mode(mode) || (mode & VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return {.escapes_shown = true};
    }
    if (!console.set_mode(mode | VIRTUAL_TERMINAL_PROCESSING)) {
        // The mode is left unchanged, so there is nothing to put back.
        return {.escapes_shown = false};
    }
    return {.escapes_shown = true, .mode_to_restore = mode};
}

ConsoleGuard::ConsoleGuard(ConsoleModeCalls calls) : calls_(std::move(calls)) {}

bool ConsoleGuard::switch_on_escape_sequences() {
    const std::lock_guard held(lock_);
    const EscapeSwitch result = drivlet::switch_on_escape_sequences(calls_);
    // A later call that changes nothing keeps the mode noted earlier, so the console's first mode
    // is the one restored.
    if (result.mode_to_restore) {
        mode_to_restore_ = result.mode_to_restore;
    }
    return result.escapes_shown;
}

bool ConsoleGuard::write(const std::function<void()>& write_call) {
    // The flag is read before the lock is taken, so a write after a break never waits on the lock
    // the break holds.
    if (stopped_) {
        return false;
    }
    const std::lock_guard held(lock_);
    write_call();
    return true;
}

void ConsoleGuard::restore_mode() {
    const std::lock_guard held(lock_);
    restore_locked();
}

void ConsoleGuard::stop_for_break() {
    // The lock is taken without a guard and never released.
    lock_.lock();
    stopped_ = true;
    restore_locked();
}

void ConsoleGuard::restore_locked() {
    if (mode_to_restore_) {
        calls_.set_mode(*mode_to_restore_);
        // Clearing it means the mode is set back at most once.
        mode_to_restore_.reset();
    }
}

}  // namespace drivlet
