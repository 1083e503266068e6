// Reading environment variables on POSIX systems.
#include <gtest/gtest.h>

#include "style/terminal/environment.hpp"
#include "support/scoped_environment.hpp"

namespace drivlet {
namespace {

TEST(Environment, ValuesThatAreNotUtf8CountAsNotSet) {
    // Each pair is the value to put in the environment (nullopt meaning unset) and what
    // read_environment_variable must return; only the last two rows expect nullopt for a value
    // that is set.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows = {
        {std::nullopt, std::nullopt},
        {"", ""},
        {"0", "0"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xFF", std::nullopt},
        {"ok\xC3", std::nullopt},
    };
    for (const auto& [value, read] : rows) {
        testing::ScopedEnvironment variable("DRIVLET_TEST_VARIABLE", value);
        // The streamed value names the failing row.
        EXPECT_EQ(read_environment_variable("DRIVLET_TEST_VARIABLE"), read)
            << value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace drivlet
