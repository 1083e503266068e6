// The drives a platform shows, as the walk hands them to a report.
#include "support/shown_drives.hpp"

#include <cstdio>

#include "drives/drive_walk.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet::testing {
namespace {

// A report that keeps what the walk hands it.
class KeepingReport final : public DriveReport {
  public:
    // Holds a reference, so the vector must outlive the report.
    explicit KeepingReport(std::vector<DriveRecord>& kept) : kept_(kept) {}
    void write_heading() override {}
    void drive_typed(const DriveRecord&) override {}
    // Only finished records are kept; the heading and the typed-drive calls add nothing, so the
    // vector gets each record in the order the walk finishes them.
    void drive_done(const DriveRecord& record) override { kept_.push_back(record); }

  private:
    std::vector<DriveRecord>& kept_;
};

}  // namespace

void PrintTo(const ShownDrive& drive, std::ostream* out) {
    char serial[16];
    // A 32-bit serial gives "0x" plus eight hex digits and a terminator, 11 bytes, within the 16.
    std::snprintf(serial, sizeof serial, "0x%08X", drive.serial);
    *out << "{'" << drive.letter << "', " << display_name(drive.type) << ", ";
    // A drive with no label prints as not ready, with no file system or serial.
    if (drive.label) {
        *out << '"' << *drive.label << "\", \"" << drive.file_system << "\", " << serial << "}";
    } else {
        *out << "not ready}";
    }
}

std::vector<DriveRecord> walked_records(DrivePlatform& platform) {
    std::vector<DriveRecord> records;
    KeepingReport report(records);
    // The walk needs a stream even though this report writes nothing, so this one discards all
    // text and never reports a failure.
    const OutputStream unused(
        [](std::string_view) -> std::optional<WriteFailure> { return std::nullopt; });
    enumerate_drives(platform, report, unused);
    return records;
}

std::vector<ShownDrive> shown_drives(DrivePlatform& platform) {
    std::vector<ShownDrive> shown;
    for (const DriveRecord& record : walked_records(platform)) {
        // A record with no volume becomes a not-ready row, with an empty file system and a zero
        // serial.
        if (record.volume) {
            shown.push_back(drive(record.letter, record.drive_type, record.volume->label,
                                  record.volume->file_system, record.volume->serial));
        } else {
            shown.push_back(not_ready(record.letter, record.drive_type));
        }
    }
    return shown;
}

}  // namespace drivlet::testing
