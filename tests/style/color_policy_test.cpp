/*
 * Checks how ColorPolicy decides whether to colour output, using three environment variables, a
 * terminal test and an explicit override. from_environment is given a reader for variables and a
 * probe for the terminal, both made up per row here, and colors_enabled then answers. The rows fix
 * the precedence. The override comes first. Next is CLICOLOR_FORCE with any value but "0". Then
 * NO_COLOR with any value, or CLICOLOR equal to "0", turns colour off. Last comes the terminal
 * test. The global policy and the free functions share one object.
 */
#include <gtest/gtest.h>

#include "support/row_name.hpp"

#include <map>

#include "style/color_policy.hpp"

namespace drivlet {
namespace {

using Env = std::map<std::string, std::string>;

struct PolicyCase {
    const char* name;
    Env environment;
    bool terminal;
    std::optional<bool> override_value;
    bool expected;
    bool terminal_asked;
};

class ColorPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

// The reader records each name it is asked for and returns the row's value, or nullopt for an
// absent name. The probe counts its calls. When a row has an override, it is set only after
// construction.
TEST_P(ColorPolicyTest, Decides) {
    const PolicyCase& row = GetParam();
    int terminal_calls = 0;
    std::vector<std::string> read;
    ColorPolicy policy = ColorPolicy::from_environment(
        [&](std::string_view name) -> std::optional<std::string> {
            read.emplace_back(name);
            const auto found = row.environment.find(std::string(name));
            return found == row.environment.end() ? std::nullopt
                                                  : std::optional<std::string>(found->second);
        },
        [&] {
            ++terminal_calls;
            return row.terminal;
        });
    EXPECT_FALSE(policy.override_set);
    if (row.override_value) {
        policy.set_override(*row.override_value);
    }
    // The terminal is probed at most once per policy. It is not probed at all when CLICOLOR is
    // "0", even when CLICOLOR_FORCE then decides.
    EXPECT_EQ(policy.colors_enabled(), row.expected);
    EXPECT_EQ(terminal_calls, row.terminal_asked ? 1 : 0);
    // NO_COLOR is read even when CLICOLOR_FORCE decides.
    EXPECT_EQ(read, (std::vector<std::string>{"CLICOLOR", "NO_COLOR", "CLICOLOR_FORCE"}));
}

// Fields run name, environment, terminal, override, expected result and whether the terminal was
// probed. Values are compared as exact text: "false" and the empty string count as set, and only
// "0" turns CLICOLOR or CLICOLOR_FORCE off. NO_COLOR turns colour off whatever its value, unless
// force or an override wins.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ColorPolicyTest,
    ::testing::Values(
        PolicyCase{"nothing_set_terminal", {}, true, {}, true, true},
        PolicyCase{"nothing_set_file", {}, false, {}, false, true},
        PolicyCase{"clicolor_0_skips_terminal_test", {{"CLICOLOR", "0"}}, true, {}, false, false},
        PolicyCase{"clicolor_empty_is_true", {{"CLICOLOR", ""}}, true, {}, true, true},
        PolicyCase{"clicolor_1_file", {{"CLICOLOR", "1"}}, false, {}, false, true},
        PolicyCase{"clicolor_false_is_true", {{"CLICOLOR", "false"}}, true, {}, true, true},
        PolicyCase{"no_color_empty", {{"NO_COLOR", ""}}, true, {}, false, true},
        PolicyCase{"no_color_0", {{"NO_COLOR", "0"}}, true, {}, false, true},
        PolicyCase{"no_color_false", {{"NO_COLOR", "false"}}, true, {}, false, true},
        PolicyCase{"force_beats_no_color",
                   {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}},
                   false,
                   {},
                   true,
                   true},
        PolicyCase{"force_empty_is_on", {{"CLICOLOR_FORCE", ""}}, false, {}, true, true},
        PolicyCase{"force_false_is_on", {{"CLICOLOR_FORCE", "false"}}, false, {}, true, true},
        PolicyCase{"force_0_leaves_terminal", {{"CLICOLOR_FORCE", "0"}}, true, {}, true, true},
        PolicyCase{"force_0_file", {{"CLICOLOR_FORCE", "0"}}, false, {}, false, true},
        PolicyCase{"force_0_with_no_color",
                   {{"CLICOLOR_FORCE", "0"}, {"NO_COLOR", ""}},
                   true,
                   {},
                   false,
                   true},
        PolicyCase{"force_beats_clicolor_0",
                   {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "yes"}},
                   false,
                   {},
                   true,
                   false},
        PolicyCase{"override_off_beats_force", {{"CLICOLOR_FORCE", "1"}}, true, false, false, true},
        PolicyCase{"override_on_beats_no_color", {{"NO_COLOR", "1"}}, false, true, true, true},
        PolicyCase{"override_off_at_terminal", {}, true, false, false, true}),
    testing::RowName());

// global() hands back the same object on every call, and the free colors_enabled and set_override
// act on it, so an override set through one is seen by the other. The override stays on that
// shared object for any later test in the same process.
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
