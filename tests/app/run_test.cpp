#include <gtest/gtest.h>

#include <algorithm>

#include "app/run.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"

namespace drivlet {
namespace {

using testing::MadeUpVolume;
using Log = std::vector<std::string>;

const std::map<char, testing::MadeUpDrive> TWO_DRIVES = {
    {'C', {drive_code::FIXED, MadeUpVolume{u"System", u"NTFS", 0x1A2B3C4D, 255, 3}}},
    {'D', {drive_code::CDROM, std::nullopt}},
};

// Output lines join the platform's calls in one log, so a test sees what was
// on the screen when each query was made.
struct LoggedRun {
    Log log;
    int status = -1;
    std::string output;

    LoggedRun(std::vector<std::string> arguments, bool colour, std::size_t failing_line = 0) {
        testing::set_colors(colour);
        testing::MemoryPlatform platform(TWO_DRIVES, log);
        std::size_t lines = 0;
        OutputStream out([&](std::string_view bytes) -> std::optional<std::string> {
            if (++lines == failing_line) {
                log.push_back("failed write");
                return "No space left on device";
            }
            log.push_back("output " + std::string(bytes));
            output.append(bytes);
            return std::nullopt;
        });
        status = run_with(arguments, platform, out);
    }

    bool queried_drives() const {
        return std::any_of(log.begin(), log.end(),
                           [](const std::string& entry) { return entry.starts_with("Get"); });
    }
};

TEST(Run, HelpWinsAndQueriesNoDrive) {
    for (const char* form : {"-?", "-h", "--help"}) {
        const LoggedRun run({"drivlet", "-v", form, "-nc"}, false);
        EXPECT_EQ(run.status, 0);
        EXPECT_FALSE(run.queried_drives());
        EXPECT_TRUE(run.output.starts_with("Drivlet 1.0.0 ")) << form;
        EXPECT_NE(run.output.find("    drivlet [OPTIONS]\n"), std::string::npos);
    }
}

TEST(Run, NoColorDoesNotReachTheHelpScreen) {
    const LoggedRun run({"drivlet", "-h", "--no-color"}, true);
    EXPECT_NE(run.output.find("\x1b[1mUSAGE:\x1b[0m"), std::string::npos);
}

TEST(Run, NoColorSwitchesTheReportOff) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"drivlet", "-nc"}, {"drivlet", "--no-color", "-v"}, {"drivlet", "-v", "-nc"}}) {
        const LoggedRun run(arguments, true);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
        EXPECT_FALSE(run.output.empty());
    }
}

TEST(Run, DefaultIsTheCompactTable) {
    const LoggedRun run({"drivlet", "-V", "/?", "--verbose=1"}, false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, testing::TABLE_HEADING +
                              "C:\\    System               Fixed      NTFS       1A2B:3C4D \n"
                              "D:\\    <Not Ready>          CD-ROM     <Unknown>  <Unknown> \n");
}

TEST(Run, EachLineReachesTheOutputBeforeTheNextQuery) {
    const LoggedRun run({"drivlet", "-v"}, false);
    const Log expected_start = {
        "output Windows Drive Information\n========================\n",
        "GetLogicalDrives",
        "GetDriveTypeW C:\\",
        "output \n",
        "output Drive: C:\\\n",
        "output   Type: Fixed\n",
        "GetVolumeInformationW C:\\ 261 261",
    };
    ASSERT_GE(run.log.size(), expected_start.size());
    EXPECT_EQ(Log(run.log.begin(), run.log.begin() + 7), expected_start);
}

TEST(Run, AFailedWriteEndsTheRunAtOnceWithStatusOne) {
    // The header and rule are the first delivery, C:'s row the second.
    const LoggedRun run({"drivlet"}, false, 2);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.log.back(), "failed write");
    EXPECT_EQ(std::count(run.log.begin(), run.log.end(), "GetDriveTypeW D:\\"), 0);
}

TEST(Run, AFailedHeadingQueriesNothing) {
    const LoggedRun run({"drivlet", "-v"}, false, 1);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.queried_drives());
}

}  // namespace
}  // namespace drivlet
