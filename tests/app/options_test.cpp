// The switches: exact forms only, in any order.
#include <gtest/gtest.h>

#include "app/options.hpp"

namespace drivlet {
namespace {

struct OptionsCase {
    std::vector<std::string> arguments;
    // The switches that must come of them.
    bool verbose = false;
    bool no_color = false;
    bool help = false;
};

TEST(ParseOptions, Table) {
    const std::vector<OptionsCase> rows = {
        OptionsCase{.arguments = {"drivlet"}},
        OptionsCase{.arguments = {"drivlet", "-v"}, .verbose = true},
        OptionsCase{.arguments = {"drivlet", "--verbose"}, .verbose = true},
        OptionsCase{.arguments = {"drivlet", "-nc"}, .no_color = true},
        OptionsCase{.arguments = {"drivlet", "--no-color"}, .no_color = true},
        OptionsCase{.arguments = {"drivlet", "-?"}, .help = true},
        OptionsCase{.arguments = {"drivlet", "-h"}, .help = true},
        OptionsCase{.arguments = {"drivlet", "--help"}, .help = true},
        OptionsCase{.arguments = {"drivlet", "-v", "-nc"}, .verbose = true, .no_color = true},
        OptionsCase{.arguments = {"drivlet", "-nc", "-v"}, .verbose = true, .no_color = true},
        OptionsCase{.arguments = {"drivlet", "-v", "-v"}, .verbose = true},
        OptionsCase{.arguments = {"drivlet", "-v", "--help", "-nc"},
                    .verbose = true,
                    .no_color = true,
                    .help = true},
        // Exact forms only: no case folding, grouping, slashes, values or prefixes.
        OptionsCase{.arguments = {"drivlet", "-V", "-H", "--Verbose", "--VERBOSE", "/?", "-vh",
                                  "--verbose=1", "verbose", "--verb", "-v ", " -v", "--", "-", ""}},
        // Not UTF-8: matches nothing, breaks nothing.
        OptionsCase{.arguments = {"drivlet", "\xFF\xFE", "-v\x80",
                                  "\xC0\xAD"
                                  "h"}},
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
