#include <gtest/gtest.h>

#include "app/options.hpp"

namespace drivlet {
namespace {

struct OptionsCase {
    std::vector<std::string> arguments;
    bool verbose;
    bool no_color;
    bool help;
};

TEST(ParseOptions, Table) {
    const std::vector<OptionsCase> rows = {
        {{"drivlet"}, false, false, false},
        {{"drivlet", "-v"}, true, false, false},
        {{"drivlet", "--verbose"}, true, false, false},
        {{"drivlet", "-nc"}, false, true, false},
        {{"drivlet", "--no-color"}, false, true, false},
        {{"drivlet", "-?"}, false, false, true},
        {{"drivlet", "-h"}, false, false, true},
        {{"drivlet", "--help"}, false, false, true},
        {{"drivlet", "-v", "-nc"}, true, true, false},
        {{"drivlet", "-nc", "-v"}, true, true, false},
        {{"drivlet", "-v", "-v"}, true, false, false},
        {{"drivlet", "-v", "--help", "-nc"}, true, true, true},
        // Exact forms only: no case folding, grouping, slashes, values or prefixes.
        {{"drivlet", "-V", "-H", "--Verbose", "--VERBOSE", "/?", "-vh", "--verbose=1", "verbose",
          "--verb", "-v ", " -v", "--", "-", ""},
         false,
         false,
         false},
        // Not UTF-8: matches nothing, breaks nothing.
        {{"drivlet", "\xFF\xFE", "-v\x80",
          "\xC0\xAD"
          "h"},
         false,
         false,
         false},
        // The program name takes part like any other element.
        {{"-h"}, false, false, true},
        {{}, false, false, false},
    };
    for (const OptionsCase& row : rows) {
        const Options options = parse_options(row.arguments);
        const std::string context = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(options.verbose, row.verbose) << context;
        EXPECT_EQ(options.no_color, row.no_color) << context;
        EXPECT_EQ(options.help, row.help) << context;
    }
}

}  // namespace
}  // namespace drivlet
