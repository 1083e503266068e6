/*
 * Checks switch_on_escape_sequences. It reads an output handle's mode through get_mode and, for a
 * console whose mode lacks 0x0004, asks set_mode for the mode with that bit added. The result says
 * whether escape sequences will show and which mode, if any, the caller must restore afterwards.
 * Each row records every set_mode call, so the test proves nothing else is changed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "style/console_mode.hpp"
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
    // Every value passed to set_mode, in order; empty means set_mode must not be called.
    std::vector<std::uint32_t> modes_set;
    // The old mode comes back only when the switch succeeded; nullopt means there is nothing to
    // put back.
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

// A handle that is not a console still reports escapes shown, with no mode set. A console that
// refuses the new mode reports escapes not shown and nothing to restore, though one call was made.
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

}  // namespace
}  // namespace drivlet
