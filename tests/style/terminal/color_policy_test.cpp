// The colour decision: variables, precedence, the override.
#include <gtest/gtest.h>

#include "support/row_name.hpp"

#include <map>

#include "style/terminal/color_policy.hpp"

namespace drivlet {
namespace {

using Env = std::map<std::string, std::string>;

// One row of the table: environment, terminal answer and optional override go in; the expected
// decision and terminal use come out. Rows use C++20 designated initializers, which must name
// fields in declaration order, so a new field must go where the rows can still list it in order.
struct PolicyCase {
    const char* name;
    // These are the variables the policy may read. A key present with an empty value counts as
    // set; a missing key reads as unset.
    Env environment;
    bool terminal = false;  // standard output is a terminal
    // When empty, set_override is never called, so the decision comes from the environment alone.
    std::optional<bool> override_value;
    // What must come of it.
    bool expected = false;
    // Whether the terminal callback must run exactly once (true) or not at all (false) by the time
    // colors_enabled has answered.
    bool terminal_asked = true;
};

class ColorPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ColorPolicyTest, Decides) {
    const PolicyCase& row = GetParam();
    int terminal_calls = 0;
    // Holds the names in the order the policy asked for them; every row expects the same three, in
    // the same order.
    std::vector<std::string> read;
    ColorPolicy policy = ColorPolicy::from_environment(
        [&](std::string_view name) -> std::optional<std::string> {
            read.emplace_back(name);
            const auto found = row.environment.find(std::string(name));
            // Returns a copy of the row's value, or nullopt for a name absent from the row, which
            // is how unset is told apart from empty.
            return found == row.environment.end() ? std::nullopt
                                                  : std::optional<std::string>(found->second);
        },
        [&] {
            ++terminal_calls;
            return row.terminal;
        });
    // A freshly built policy reports no override, even for rows that set one later.
    EXPECT_FALSE(policy.override_set());
    if (row.override_value) {
        policy.set_override(*row.override_value);
    }
    // For force_beats_clicolor_0, CLICOLOR is 0 and CLICOLOR_FORCE is yes, and the row expects
    // colour on without asking the terminal. So forcing beats CLICOLOR, and the rows treat every
    // CLICOLOR_FORCE value but 0, empty and false included, as forcing.
    EXPECT_EQ(policy.colors_enabled(), row.expected);
    // Only the two rows with CLICOLOR set to 0 expect no terminal call; force_beats_no_color still
    // expects one, so forcing does not skip the terminal test.
    EXPECT_EQ(terminal_calls, row.terminal_asked ? 1 : 0);
    // NO_COLOR is read even when CLICOLOR_FORCE decides.
    EXPECT_EQ(read, (std::vector<std::string>{"CLICOLOR", "NO_COLOR", "CLICOLOR_FORCE"}));
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, ColorPolicyTest,
    ::testing::Values(
        PolicyCase{.name = "nothing_set_terminal", .terminal = true, .expected = true},
        PolicyCase{.name = "nothing_set_file"},
        PolicyCase{.name = "clicolor_0_skips_terminal_test",
                   .environment = {{"CLICOLOR", "0"}},
                   .terminal = true,
                   .terminal_asked = false},
        PolicyCase{.name = "clicolor_empty_is_true",
                   .environment = {{"CLICOLOR", ""}},
                   .terminal = true,
                   .expected = true},
        PolicyCase{.name = "clicolor_1_file", .environment = {{"CLICOLOR", "1"}}},
        PolicyCase{.name = "clicolor_false_is_true",
                   .environment = {{"CLICOLOR", "false"}},
                   .terminal = true,
                   .expected = true},
        PolicyCase{.name = "no_color_empty", .environment = {{"NO_COLOR", ""}}, .terminal = true},
        PolicyCase{.name = "no_color_0", .environment = {{"NO_COLOR", "0"}}, .terminal = true},
        PolicyCase{
            .name = "no_color_false", .environment = {{"NO_COLOR", "false"}}, .terminal = true},
        PolicyCase{.name = "force_beats_no_color",
                   .environment = {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}},
                   .expected = true},
        PolicyCase{
            .name = "force_empty_is_on", .environment = {{"CLICOLOR_FORCE", ""}}, .expected = true},
        PolicyCase{.name = "force_false_is_on",
                   .environment = {{"CLICOLOR_FORCE", "false"}},
                   .expected = true},
        PolicyCase{.name = "force_0_leaves_terminal",
                   .environment = {{"CLICOLOR_FORCE", "0"}},
                   .terminal = true,
                   .expected = true},
        PolicyCase{.name = "force_0_file", .environment = {{"CLICOLOR_FORCE", "0"}}},
        PolicyCase{.name = "force_0_with_no_color",
                   .environment = {{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", ""}},
                   .terminal = true},
        PolicyCase{.name = "force_beats_clicolor_0",
                   .environment = {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "yes"}},
                   .expected = true,
                   .terminal_asked = false},
        PolicyCase{.name = "override_off_beats_force",
                   .environment = {{"CLICOLOR_FORCE", "1"}},
                   .terminal = true,
                   .override_value = false},
        PolicyCase{.name = "override_on_beats_no_color",
                   .environment = {{"NO_COLOR", "1"}},
                   .override_value = true,
                   .expected = true},
        PolicyCase{.name = "override_off_at_terminal", .terminal = true, .override_value = false}),
    testing::RowName());

// global() hands back one shared object, and the free functions colors_enabled and set_override
// act on that same object; the override set here stays on it after the test ends.
TEST(ColorPolicy, GlobalIsBuiltOnceAndKeepsItsOverride) {
    ColorPolicy& first = ColorPolicy::global();
    first.set_override(true);
    EXPECT_EQ(&ColorPolicy::global(), &first);
    EXPECT_TRUE(colors_enabled());
    set_override(false);
    EXPECT_FALSE(colors_enabled());
}

}  // namespace
}  // namespace drivlet
