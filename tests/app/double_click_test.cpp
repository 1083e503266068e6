// The double-click rule, case by case.
#include <gtest/gtest.h>

#include "app/double_click.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

// The defaults other than waits describe a start in which every condition for waiting holds. So a
// row that sets waits to true only renames the parent, and each other row breaks one or more
// conditions.
struct StartCase {
    const char* name;
    std::uint32_t console_processes = 1;
    const char* parent_name = "explorer.exe";
    bool input_is_console = true;
    bool waits = false;
};

class StartedByDoubleClick : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartedByDoubleClick, WaitsOnlyInAWindowOfItsOwn) {
    const StartCase& row = GetParam();
    EXPECT_EQ(started_by_double_click(row.console_processes, row.parent_name, row.input_is_console),
              row.waits);
}

// Per these rows, the program waits only when three things hold together: the console count is
// one, the parent is named explorer.exe in any case, with or without a folder, and input comes
// from the console.
INSTANTIATE_TEST_SUITE_P(
    Rows, StartedByDoubleClick,
    ::testing::Values(
        StartCase{.name = "double_click", .waits = true},
        StartCase{.name = "parent_named_in_capitals", .parent_name = "EXPLORER.EXE", .waits = true},
        StartCase{.name = "parent_with_its_folder",
                  .parent_name = "C:\\Windows\\explorer.exe",
                  .waits = true},
        StartCase{.name = "console_shared_with_cmd", .console_processes = 2},
        StartCase{.name = "console_shared_with_a_terminal_host", .console_processes = 3},
        StartCase{.name = "no_console", .console_processes = 0},
        StartCase{.name = "own_console_from_a_shell", .parent_name = "cmd.exe"},
        StartCase{.name = "own_console_under_wine_from_a_terminal", .parent_name = ""},
        StartCase{.name = "own_console_from_ssh", .parent_name = "sshd.exe"},
        StartCase{.name = "parent_name_that_only_ends_alike", .parent_name = "myexplorer.exe"},
        StartCase{.name = "parent_name_that_only_begins_alike", .parent_name = "explorer.exe.bak"},
        StartCase{.name = "input_redirected", .input_is_console = false},
        StartCase{.name = "nothing_holds",
                  .console_processes = 2,
                  .parent_name = "cmd.exe",
                  .input_is_console = false}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
