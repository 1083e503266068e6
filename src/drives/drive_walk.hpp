// The walk over the letters A to Z, and the report it feeds.
#pragma once

#include <optional>

#include "drives/drive_platform.hpp"
#include "drives/drive_record.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {

// What the walk needs of a report.
class DriveReport {
  public:
    virtual ~DriveReport() = default;

    virtual void write_heading() = 0;
    // The letter, root path and type are known; the volume is not yet queried.
    virtual void drive_typed(const DriveRecord& record) = 0;
    virtual void drive_done(const DriveRecord& record) = 0;
};

// Walks the letters A to Z, one drive at a time: each drive's output is
// complete before the next letter is queried, and no list of drives is held.
// The report writes to `out`; once that has failed, the walk queries no
// further drive.
void enumerate_drives(DrivePlatform& platform, DriveReport& report, const OutputStream& out);

DriveType query_drive_type(DrivePlatform& platform, const char16_t* root_path);
std::optional<VolumeInfo> query_volume(DrivePlatform& platform, const char16_t* root_path);

}  // namespace drivlet
