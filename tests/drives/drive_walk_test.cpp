// The walk over the letters, on made-up drives: order, records, failures.
#include <gtest/gtest.h>

#include "drives/drive_walk.hpp"
#include "support/capture.hpp"
#include "support/memory_platform.hpp"

namespace drivlet {
namespace {

using testing::LoggingReport;
using testing::MadeUpDrive;
using testing::MadeUpVolume;
using testing::MemoryPlatform;
using Log = std::vector<std::string>;

// The report appends to the same log the MemoryPlatform writes to, so the returned copy
// interleaves platform calls and report calls in the order they happened. The drive lines
// themselves go to a captured stream and are not checked here.
Log walk(MemoryPlatform& platform, Log& log) {
    LoggingReport report(log);
    testing::CapturedOutput out;
    enumerate_drives(platform, report, out.stream);
    return log;
}

// For each drive, in the mask's letter order, the order is: type query, typed report, volume
// query, done report. The heading is written before the mask is even read.
TEST(DriveWalk, HeadingBeforeMaskThenTypeReportVolumeReportPerDrive) {
    Log log;
    MemoryPlatform platform({{'C', {to_code(DriveType::Fixed), MadeUpVolume{u"System", u"NTFS"}}},
                             {'D', {to_code(DriveType::CdRom), {}}}},
                            log);
    // D has no made-up volume, so its volume query fails and the report reads the drive as not
    // ready.
    EXPECT_EQ(walk(platform, log), (Log{
                                       "write_heading",
                                       "GetLogicalDrives",
                                       "GetDriveTypeW C:\\",
                                       "drive_typed C:\\ Fixed",
                                       "GetVolumeInformationW C:\\ 261 261",
                                       "drive_done C:\\ ready",
                                       "GetDriveTypeW D:\\",
                                       "drive_typed D:\\ CD-ROM",
                                       "GetVolumeInformationW D:\\ 261 261",
                                       "drive_done D:\\ not ready",
                                   }));
}

// Bit i of the mask stands for letter 'A' + i, so bits 0, 2 and 25 give A, C and Z.
TEST(DriveWalk, MaskBits) {
    struct Row {
        std::uint32_t mask;
        Log drives_done;
    };
    const std::vector<Row> rows = {
        {0, {}},
        {0xFC000000, {}},  // bits 26 to 31 name no letter
        {1u << 2, {"drive_done C:\\ not ready"}},
        {1u | 1u << 2 | 1u << 25,
         {"drive_done A:\\ not ready", "drive_done C:\\ not ready", "drive_done Z:\\ not ready"}},
    };
    for (const Row& row : rows) {
        Log log;
        // The mask-only form gives the set letters no made-up drives, so each one is visited but
        // comes out not ready.
        MemoryPlatform platform(row.mask, {}, log);
        Log done;
        // Only the drive_done entries are kept, so the rows compare which letters were visited,
        // not every call made for them.
        for (const std::string& entry : walk(platform, log)) {
            if (entry.starts_with("drive_done")) {
                done.push_back(entry);
            }
        }
        EXPECT_EQ(done, row.drives_done) << row.mask;
        // With no letter to visit, the walk must stop after reading the mask, with no type or
        // volume query at all.
        if (row.drives_done.empty()) {
            EXPECT_EQ(log, (Log{"write_heading", "GetLogicalDrives"}));
        }
    }
}

// A drive typed Invalid is not skipped; it still gets its volume query and ends not ready.
TEST(DriveWalk, InvalidDriveStillGetsItsVolumeQuery) {
    Log log;
    MemoryPlatform platform({{'E', {to_code(DriveType::Invalid), {}}}}, log);
    EXPECT_EQ(walk(platform, log), (Log{
                                       "write_heading",
                                       "GetLogicalDrives",
                                       "GetDriveTypeW E:\\",
                                       "drive_typed E:\\ Invalid",
                                       "GetVolumeInformationW E:\\ 261 261",
                                       "drive_done E:\\ not ready",
                                   }));
}

// This test queries the drive directly, without the walk. after_nul puts text past the label's
// terminating NUL, which must not leak into the name. The 0x1B byte in the label comes back as
// U+FFFD while the rest converts unchanged. Serial, component length and flags pass through as
// written.
TEST(DriveWalk, QueryVolumeReadsWhatThePlatformWrote) {
    Log log;
    MemoryPlatform platform(
        {{'C',
          {to_code(DriveType::Fixed),
           MadeUpVolume{u"Disk\x1b[2J", u"NTFS", 0x1A2B3C4D, 255, 0x000700FF}}}},
        log);
    platform.after_nul = u"garbage after the name";
    const std::u16string root = u"C:\\";
    const auto volume = query_volume(platform, root.c_str());
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->label, "Disk\uFFFD[2J");
    EXPECT_EQ(volume->file_system, "NTFS");
    EXPECT_EQ(volume->serial, 0x1A2B3C4Du);
    EXPECT_EQ(volume->max_component_length, 255u);
    EXPECT_EQ(volume->flags, 0x000700FFu);
    EXPECT_EQ(query_drive_type(platform, root.c_str()), DriveType::Fixed);
}

// A label of 261 UTF-16 units comes back as 261 bytes, none cut off.
TEST(DriveWalk, LongestNameIsKeptWhole) {
    Log log;
    MemoryPlatform platform(
        {{'C', {to_code(DriveType::Fixed), MadeUpVolume{std::u16string(261, u'L'), u"X"}}}}, log);
    const std::u16string root = u"C:\\";
    EXPECT_EQ(query_volume(platform, root.c_str())->label, std::string(261, 'L'));
}

// A report that writes a line per drive, to an output that has broken.
class ReportToBrokenOutput final : public DriveReport {
  public:
    ReportToBrokenOutput(Log& log, OutputStream& out) : log_(log), out_(out) {}
    void write_heading() override {}
    void drive_typed(const DriveRecord&) override {}
    // The log entry comes before the write, so the log shows C was reported even though its write
    // fails.
    void drive_done(const DriveRecord& record) override {
        log_.push_back("drive_done " + record.root_path);
        out_.write(record.root_path + "\n");
    }

  private:
    Log& log_;
    OutputStream& out_;
};

// After C's report writes to the failed output, the walk must end before D's type query. No
// heading or typed entries appear because this report logs neither.
TEST(DriveWalk, StopsOnceTheOutputHasFailed) {
    Log log;
    MemoryPlatform platform(
        {{'C', {to_code(DriveType::Fixed), {}}}, {'D', {to_code(DriveType::Fixed), {}}}}, log);
    // The writer returns an error text for every write, so the very first write fails.
    OutputStream broken(
        [](std::string_view) -> std::optional<std::string> { return "No space left on device"; });
    ReportToBrokenOutput report(log, broken);
    enumerate_drives(platform, report, broken);
    // No further drive is queried.
    EXPECT_EQ(log, (Log{
                       "GetLogicalDrives",
                       "GetDriveTypeW C:\\",
                       "GetVolumeInformationW C:\\ 261 261",
                       "drive_done C:\\",
                   }));
}

}  // namespace
}  // namespace drivlet
