// The console's escape-sequence switch, and its lock against Ctrl+C.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "style/terminal/console_mode.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

// A made-up output handle: a console with a mode, or something else.
struct ConsoleCase {
    const char* name;
    bool console = true;
    std::uint32_t mode = 0x0003;  // processed output and wrapping, as cmd.exe starts
    bool accepts_escape_mode = true;
    // What must come of it.
    bool escapes_shown = true;
    std::vector<std::uint32_t> modes_set;
    std::optional<std::uint32_t> mode_to_restore;
};

class SwitchOnEscapeSequences : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(SwitchOnEscapeSequences, ChangesOnlyWhatItMust) {
    const ConsoleCase& row = GetParam();
    std::vector<std::uint32_t> modes_set;
    const EscapeSwitch result = switch_on_escape_sequences({
        .get_mode =
            [&row](std::uint32_t& mode) {
                mode = row.mode;
                return row.console;
            },
        .set_mode =
            [&](std::uint32_t mode) {
                modes_set.push_back(mode);
                return row.accepts_escape_mode;
            },
    });
    EXPECT_EQ(result.escapes_shown, row.escapes_shown);
    EXPECT_EQ(modes_set, row.modes_set);
    EXPECT_EQ(result.mode_to_restore, row.mode_to_restore);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SwitchOnEscapeSequences,
    ::testing::Values(ConsoleCase{.name = "file_or_pipe_is_left_alone", .console = false},
                      ConsoleCase{.name = "console_that_shows_colours_already", .mode = 0x0007},
                      ConsoleCase{.name = "plain_console_is_switched_and_restored_later",
                                  .modes_set = {0x0007},
                                  .mode_to_restore = 0x0003},
                      ConsoleCase{.name = "console_that_refuses_the_mode_gets_no_escapes",
                                  .accepts_escape_mode = false,
                                  .escapes_shown = false,
                                  .modes_set = {0x0007}}),
    testing::RowName());

// A made-up console whose calls are logged in the order they happen, from
// whichever thread makes them; one call can be held until the test lets go.
class HeldConsole {
  public:
    explicit HeldConsole(std::uint32_t mode) : mode_(mode) {}

    ConsoleModeCalls calls() {
        return {.get_mode =
                    [this](std::uint32_t& mode) {
                        mode = mode_;
                        return true;
                    },
                .set_mode =
                    [this](std::uint32_t mode) {
                        note("set mode " + std::to_string(mode));
                        if (hold_set_mode_.exchange(false)) {
                            hold();
                        }
                        mode_ = mode;
                        return true;
                    }};
    }

    // The made-up WriteConsoleW.
    std::function<void()> write(std::string text, bool held = false) {
        return [this, text, held] {
            if (held) {
                hold();
            }
            note("write " + text);
        };
    }

    // Holds the next set_mode only.
    void hold_set_mode() { hold_set_mode_ = true; }
    // Waits until a held call has begun; then lets it finish.
    void wait_until_held() { held_.get_future().wait(); }
    void let_go() { release_.set_value(); }

    std::vector<std::string> log() {
        const std::lock_guard held(log_lock_);
        return log_;
    }

  private:
    void note(std::string entry) {
        const std::lock_guard held(log_lock_);
        log_.push_back(std::move(entry));
    }
    void hold() {
        held_.set_value();
        release_future_.wait();
    }

    std::uint32_t mode_;
    std::atomic<bool> hold_set_mode_{false};
    std::promise<void> held_;
    std::promise<void> release_;
    std::shared_future<void> release_future_ = release_.get_future().share();
    std::mutex log_lock_;
    std::vector<std::string> log_;
};

// A guard stopped by a break keeps its lock until the process ends, as the
// real one does: the tests' guards are never destroyed either.
// Each stays reachable from a static list, so no leak check counts it.
ConsoleGuard& lasting_guard(ConsoleModeCalls calls) {
    struct Kept {
        ConsoleGuard guard;
        Kept* next;
    };
    static Kept* kept = nullptr;
    kept = new Kept{ConsoleGuard(std::move(calls)), kept};
    return kept->guard;
}

// How long a thread that must be waiting is given to show it is not.
constexpr auto A_WHILE = std::chrono::milliseconds(100);

TEST(ConsoleGuard, BreakDuringAWriteWaitsForItAndThenStopsEveryWrite) {
    HeldConsole console(0x0003);
    ConsoleGuard& guard = lasting_guard(console.calls());
    ASSERT_TRUE(guard.switch_on_escape_sequences());
    std::thread writer([&] { EXPECT_TRUE(guard.write(console.write("first", true))); });
    console.wait_until_held();
    std::atomic<bool> restored{false};
    std::thread on_break([&] {
        guard.stop_for_break();
        restored = true;
    });
    std::this_thread::sleep_for(A_WHILE);
    EXPECT_FALSE(restored) << "the mode went back while a write was under way";
    console.let_go();
    writer.join();
    on_break.join();
    EXPECT_FALSE(guard.write(console.write("second")));
    EXPECT_EQ(console.log(), (std::vector<std::string>{"set mode 7", "write first", "set mode 3"}));
}

TEST(ConsoleGuard, BreakDuringTheSwitchFindsTheModeToRestore) {
    HeldConsole console(0x0003);
    console.hold_set_mode();
    ConsoleGuard& guard = lasting_guard(console.calls());
    std::thread switcher([&] { EXPECT_TRUE(guard.switch_on_escape_sequences()); });
    console.wait_until_held();
    std::atomic<bool> restored{false};
    std::thread on_break([&] {
        guard.stop_for_break();
        restored = true;
    });
    std::this_thread::sleep_for(A_WHILE);
    EXPECT_FALSE(restored) << "the break came between the change and its note";
    console.let_go();
    switcher.join();
    on_break.join();
    EXPECT_EQ(console.log(), (std::vector<std::string>{"set mode 7", "set mode 3"}));
}

TEST(ConsoleGuard, ModeGoesBackOnceWhateverComesFirst) {
    HeldConsole console(0x0003);
    ConsoleGuard& guard = lasting_guard(console.calls());
    ASSERT_TRUE(guard.switch_on_escape_sequences());
    EXPECT_TRUE(guard.write(console.write("line")));
    guard.restore_mode();
    guard.restore_mode();
    guard.stop_for_break();
    EXPECT_FALSE(guard.write(console.write("after the break")));
    EXPECT_EQ(console.log(), (std::vector<std::string>{"set mode 7", "write line", "set mode 3"}));
}

TEST(ConsoleGuard, ConsoleThatShowsColoursAlreadyIsNeverTouched) {
    HeldConsole console(0x0007);
    ConsoleGuard& guard = lasting_guard(console.calls());
    EXPECT_TRUE(guard.switch_on_escape_sequences());
    guard.stop_for_break();
    EXPECT_EQ(console.log(), std::vector<std::string>{});
}

}  // namespace
}  // namespace drivlet
