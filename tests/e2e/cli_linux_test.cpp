#include <gtest/gtest.h>

#include <csignal>

#include "e2e/child_process.hpp"
#include "support/capture.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using testing::ChildResult;
using testing::StdoutTarget;
using Env = std::map<std::string, std::string>;

const std::string BINARY = DRIVLET_BINARY;

ChildResult drivlet(std::vector<std::string> arguments, Env environment = {},
                    StdoutTarget target = StdoutTarget::Pipe) {
    arguments.insert(arguments.begin(), BINARY);
    return testing::run_child(BINARY, arguments, environment, target);
}

std::size_t count_lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(Cli, DefaultTableIntoAPipeIsPlain) {
    const ChildResult run = drivlet({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.starts_with(testing::TABLE_HEADING)) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("\nC:\\    "), std::string::npos) << run.out;
}

TEST(Cli, ForcedColourColoursEveryRowAndNoColorWins) {
    const ChildResult coloured = drivlet({}, {{"CLICOLOR_FORCE", "1"}});
    const std::string rows = coloured.out.substr(testing::TABLE_HEADING.size());
    ASSERT_FALSE(rows.empty());
    for (std::size_t start = 0; start < rows.size(); start = rows.find('\n', start) + 1) {
        EXPECT_EQ(rows[start], '\x1b') << rows.substr(start);
    }
    const ChildResult plain = drivlet({"-nc"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(plain.status, 0);
}

TEST(Cli, HelpWinsWhereverItStands) {
    const ChildResult alone = drivlet({"-h"});
    EXPECT_EQ(count_lines(alone.out), 29u);
    EXPECT_NE(alone.out.find("    " + BINARY + " [OPTIONS]\n"), std::string::npos);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-v", "--help"}, {"-?", "-nc"}, {"x", "-h", "-v"}}) {
        const ChildResult run = drivlet(arguments);
        EXPECT_EQ(run.out, alone.out);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
    }
    const ChildResult coloured = drivlet({"-h", "--no-color"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_NE(coloured.out.find("\x1b[1mUSAGE:\x1b[0m\n"), std::string::npos);
}

TEST(Cli, SwitchOrderAndIgnoredArgumentsChangeNothing) {
    const ChildResult verbose = drivlet({"-v", "-nc"}, {{"CLICOLOR_FORCE", "1"}});
    EXPECT_TRUE(verbose.out.starts_with("Windows Drive Information\n"));
    EXPECT_EQ(verbose.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(drivlet({"-nc", "-v"}, {{"CLICOLOR_FORCE", "1"}}).out, verbose.out);
    const ChildResult table = drivlet({});
    for (const char* ignored : {"-V", "--VERBOSE", "/?", "-vh", "--verbose=1", "verbose"}) {
        const ChildResult run = drivlet({ignored});
        EXPECT_EQ(run.out, table.out) << ignored;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(Cli, ColourAtATerminal) {
    // script(1) gives the program a pseudo-terminal as standard output.
    const ChildResult run = testing::run_child(
        "/usr/bin/script", {"script", "-qec", BINARY, "/dev/null"}, {{"TERM", "xterm"}});
    EXPECT_NE(run.out.find("\x1b[32mC:\\   \x1b[0m"), std::string::npos) << run.out;
}

// Hostile and broken surroundings: each row states what must come of them.
struct HostileCase {
    const char* name;
    std::vector<std::string> arguments;
    Env environment;
    StdoutTarget target = StdoutTarget::Pipe;
    // What must come of it.
    int status = 0;
    int signal = 0;
    std::string err;
    bool table_like_default = false;    // the output equals the plain default table
    bool verbose_like_default = false;  // the output equals the plain verbose report
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EndsAsStated) {
    const HostileCase& row = GetParam();
    const ChildResult run = drivlet(row.arguments, row.environment, row.target);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.signal, row.signal);
    EXPECT_EQ(run.err, row.err);
    if (row.table_like_default) {
        EXPECT_EQ(run.out, drivlet({}).out);
    } else if (row.verbose_like_default) {
        EXPECT_EQ(run.out, drivlet({"-v"}).out);
    } else if (row.target == StdoutTarget::Pipe) {
        EXPECT_EQ(run.out, "");
    }
}

std::vector<std::string> many_arguments() {
    std::vector<std::string> arguments(100000, "--unknown");
    arguments.push_back("\xFF\xFE");
    return arguments;
}

const std::string NO_SPACE = "drivlet: write error: No space left on device\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, HostileInput,
    ::testing::Values(
        HostileCase{
            .name = "full_device", .target = StdoutTarget::DevFull, .status = 1, .err = NO_SPACE},
        HostileCase{.name = "full_device_verbose",
                    .arguments = {"-v"},
                    .target = StdoutTarget::DevFull,
                    .status = 1,
                    .err = NO_SPACE},
        HostileCase{.name = "full_device_help",
                    .arguments = {"-h"},
                    .target = StdoutTarget::DevFull,
                    .status = 1,
                    .err = NO_SPACE},
        HostileCase{.name = "stdout_closed",
                    .target = StdoutTarget::Closed,
                    .status = 1,
                    .err = "drivlet: write error: Bad file descriptor\n"},
        HostileCase{.name = "reader_gone",
                    .target = StdoutTarget::PipeClosedEarly,
                    .status = -1,
                    .signal = SIGPIPE},
        HostileCase{.name = "reader_gone_with_sigpipe_blocked",
                    .target = StdoutTarget::PipeClosedEarlySigpipeBlocked,
                    .status = -1,
                    .signal = SIGPIPE},
        HostileCase{.name = "slow_reader_of_a_non_blocking_pipe",
                    .arguments = {"-v"},
                    .target = StdoutTarget::SlowNonBlockingPipe,
                    .verbose_like_default = true},
        HostileCase{.name = "hundred_thousand_arguments",
                    .arguments = many_arguments(),
                    .table_like_default = true},
        HostileCase{.name = "arguments_not_utf8",
                    .arguments = {"-v\xFF", "\xC0\xAD", "\xED\xA0\x80"},
                    .table_like_default = true},
        HostileCase{.name = "colour_variables_not_utf8",
                    .environment = {{"CLICOLOR_FORCE", "\xFF"}, {"COLORTERM", "\xFE"}},
                    .table_like_default = true},
        HostileCase{.name = "colour_variables_very_long",
                    .environment = {{"CLICOLOR", std::string(100000, '0')},
                                    {"NO_COLOR", std::string(100000, 'x')},
                                    {"COLORTERM", std::string(100000, 't')}},
                    .table_like_default = true}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
