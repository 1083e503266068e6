// The drives a platform shows, as the walk hands them to a report.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "drives/drive_platform.hpp"
#include "drives/drive_record.hpp"

namespace drivlet::testing {

// A drive: its letter, its kind, and its volume's label, file system and
// serial; no label at all when the volume did not answer (not ready).
struct ShownDrive {
    char letter = 'A';
    DriveType type = DriveType::Unknown;
    std::optional<std::string> label;
    std::string file_system;
    std::uint32_t serial = 0;

    bool operator==(const ShownDrive&) const = default;
};

inline ShownDrive drive(char letter, DriveType type, std::string label, std::string file_system,
                        std::uint32_t serial = 0) {
    return {letter, type, std::move(label), std::move(file_system), serial};
}

inline ShownDrive not_ready(char letter, DriveType type) {
    return {letter, type, std::nullopt, "", 0};
}

// Reads on a failed comparison as the rows of a test do.
void PrintTo(const ShownDrive& drive, std::ostream* out);

// Every record the walk hands to a report, in order.
std::vector<DriveRecord> walked_records(DrivePlatform& platform);

// The same, as shown drives.
std::vector<ShownDrive> shown_drives(DrivePlatform& platform);

}  // namespace drivlet::testing
