// One run on made-up drives: the report chosen, colour settled, the status.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/help.hpp"
#include "app/run.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"

namespace drivlet {
namespace {

using testing::MadeUpVolume;
using Log = std::vector<std::string>;

// Two made-up drives: C is fixed and has a volume the report can read, while D is a CD-ROM with no
// volume, which gives the not-ready lines.
const std::map<char, testing::MadeUpDrive> TWO_DRIVES = {
    {'C', {to_code(DriveType::Fixed), MadeUpVolume{u"System", u"NTFS", 0x1A2B3C4D, 255, 3}}},
    {'D', {to_code(DriveType::CdRom), std::nullopt}},
};

// Output lines join the platform's calls in one log, so a test sees what was
// on the screen when each query was made.
struct LoggedRun {
    // Every write and every platform call, in the order they happened, as text.
    Log log;
    // Starts at -1, which no test expects, so a status that run_with never set cannot pass.
    int status = -1;
    std::string output;

    // The whole run happens in the constructor. failing_line counts deliveries to the stream from
    // one, and 0 never matches because the count is raised before the compare, so then no write
    // fails.
    LoggedRun(std::vector<std::string> arguments, bool colour, std::size_t failing_line = 0,
              bool reader_gone = false) {
        testing::set_colors(colour);
        testing::MemoryPlatform platform(TWO_DRIVES, log);
        std::size_t lines = 0;
        OutputStream out([&](std::string_view bytes) -> std::optional<WriteFailure> {
            // The failing delivery is logged but never added to output, and its WriteFailure is
            // given the reason text and the reader_gone flag.
            if (++lines == failing_line) {
                log.push_back(reader_gone ? "reader gone" : "failed write");
                return WriteFailure(reader_gone ? "Broken pipe" : "No space left on device",
                                    reader_gone);
            }
            log.push_back("output " + std::string(bytes));
            output.append(bytes);
            return std::nullopt;
        });
        status = run_with(arguments, platform, out);
    }

    // Each platform query is logged under its call name, and all of them start with Get, while
    // each write starts with output.
    bool queried_drives() const {
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& entry) { return entry.starts_with("Get"); });
    }
};

// The help screen as print_help writes it, for the program name "drivlet".
std::string help_screen(bool colour) {
    // Sets colour the same way LoggedRun does, so both screens are made under one setting.
    testing::set_colors(colour);
    testing::CapturedOutput out;
    print_help(out.stream, "drivlet");
    return out.text();
}

TEST(Run, HelpWinsAndQueriesNoDrive) {
    for (const char* form : {"-?", "-h", "--help"}) {
        // The help form stands between other switches to show that it wins over -v and -nc
        // wherever it is placed.
        const LoggedRun run({"drivlet", "-v", form, "-nc"}, false);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.queried_drives());
        EXPECT_EQ(run.output, help_screen(false)) << form;
    }
}

TEST(Run, NoColorDoesNotReachTheHelpScreen) {
    // Colour is on and --no-color is given, yet the help screen still comes out coloured.
    const LoggedRun run({"drivlet", "-h", "--no-color"}, true);
    EXPECT_EQ(run.output, help_screen(true));
}

const std::string PLAIN_TABLE = testing::TABLE_HEADING +
                                "C:\\    System               Fixed      NTFS       1A2B:3C4D \n"
                                "D:\\    <Not Ready>          CD-ROM     <Unknown>  <Unknown> \n";

const std::string PLAIN_VERBOSE =
    "Windows Drive Information\n"
    "========================\n"
    "\n"
    "Drive: C:\\\n"
    "  Type: Fixed\n"
    "  Volume Label: System\n"
    "  File System: NTFS\n"
    "  Serial Number: 1A2B:3C4D\n"
    "  Max Component Length: 255\n"
    "  File System Flags: Case Sensitive, Case Preserved\n"
    "\n"
    "Drive: D:\\\n"
    "  Type: CD-ROM\n"
    "  Volume information unavailable (drive may not be ready)\n";

TEST(Run, NoColorSwitchesTheReportOff) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows = {
        {{"drivlet", "-nc"}, PLAIN_TABLE},
        {{"drivlet", "--no-color", "-v"}, PLAIN_VERBOSE},
        {{"drivlet", "-v", "-nc"}, PLAIN_VERBOSE},
    };
    for (const auto& [arguments, expected] : rows) {
        const LoggedRun run(arguments, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, expected);
    }
}

TEST(Run, DefaultIsTheCompactTable) {
    // Forms that do not match exactly are ignored, which leaves the default table rather than an
    // error.
    const LoggedRun run({"drivlet", "-V", "/?", "--verbose=1"}, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, PLAIN_TABLE);
}

TEST(Run, EachLineReachesTheOutputBeforeTheNextQuery) {
    const LoggedRun run({"drivlet", "-v"}, false);
    EXPECT_EQ(run.status, 0);
    // Output and queries interleave: the heading goes out before any drive is listed, and each
    // line is delivered before the next query is made.
    EXPECT_EQ(run.log, (Log{
                           "output Windows Drive Information\n========================\n",
                           "GetLogicalDrives",
                           "GetDriveTypeW C:\\",
                           "output \n",
                           "output Drive: C:\\\n",
                           "output   Type: Fixed\n",
                           "GetVolumeInformationW C:\\ 261 261",
                           "output   Volume Label: System\n",
                           "output   File System: NTFS\n",
                           "output   Serial Number: 1A2B:3C4D\n",
                           "output   Max Component Length: 255\n",
                           "output   File System Flags: Case Sensitive, Case Preserved\n",
                           "GetDriveTypeW D:\\",
                           "output \n",
                           "output Drive: D:\\\n",
                           "output   Type: CD-ROM\n",
                           "GetVolumeInformationW D:\\ 261 261",
                           "output   Volume information unavailable (drive may not be ready)\n",
                       }));
}

// The compact table's header and its rule go out as two separate deliveries, the first and second
// writes.
const Log TABLE_HEADING_OUTPUT = {
    "output Drive  Volume Label         Type       File Sys   Serial    \n",
    "output " + std::string(60, '-') + "\n",
};

TEST(Run, AFailedWriteOrAReaderThatLeftEndsTheRunAtOnceWithStatusOne) {
    for (const bool reader_gone : {false, true}) {
        // The header is the first delivery, the rule the second, C:'s row the third.
        const LoggedRun run({"drivlet"}, false, 3, reader_gone);
        EXPECT_EQ(run.status, 1);
        Log expected = TABLE_HEADING_OUTPUT;
        // C's queries have run and its row is the write that fails; no D query follows, so the run
        // stops at the first failed write.
        expected.insert(expected.end(), {"GetLogicalDrives", "GetDriveTypeW C:\\",
                                         "GetVolumeInformationW C:\\ 261 261",
                                         reader_gone ? "reader gone" : "failed write"});
        EXPECT_EQ(run.log, expected);
    }
}

TEST(Run, AFailedHeadingQueriesNothing) {
    // The verbose heading is a single delivery, so failing the first write stops the run before
    // GetLogicalDrives.
    const LoggedRun run({"drivlet", "-v"}, false, 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.log, (Log{"failed write"}));
}

}  // namespace
}  // namespace drivlet
