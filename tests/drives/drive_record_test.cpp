// The label and serial number as the reports show them.
#include <gtest/gtest.h>

#include <limits>

#include "drives/drive_record.hpp"

namespace drivlet {
namespace {

// Each row ties a raw drive-type code to its enum value, display name and report colour. The codes
// 7, 100 and the largest uint32 all come back as Other, so any code past the listed ones ends up
// as Other rather than out of range.
TEST(DriveType, FromCodeNameAndColour) {
    struct Row {
        std::uint32_t code;
        DriveType type;
        std::string_view name;
        Color::Name color;
    };
    const std::vector<Row> rows = {
        {0, DriveType::Unknown, "Unknown", Color::Red},
        {1, DriveType::Invalid, "Invalid", Color::Red},
        {2, DriveType::Removable, "Removable", Color::Blue},
        {3, DriveType::Fixed, "Fixed", Color::Green},
        {4, DriveType::Network, "Network", Color::Yellow},
        {5, DriveType::CdRom, "CD-ROM", Color::White},
        {6, DriveType::RamDisk, "RAM Disk", Color::Cyan},
        {7, DriveType::Other, "Other", Color::Magenta},
        {100, DriveType::Other, "Other", Color::Magenta},
        {std::numeric_limits<std::uint32_t>::max(), DriveType::Other, "Other", Color::Magenta},
    };
    // Streaming the code into each check tags a failure with its row, since all ten rows share the
    // same three checks.
    for (const Row& row : rows) {
        EXPECT_EQ(from_code(row.code), row.type) << row.code;
        EXPECT_EQ(display_name(row.type), row.name) << row.code;
        EXPECT_EQ(color(row.type), Color(row.color)) << row.code;
    }
}

// Only the default VolumeInfo, whose label is empty, gets the placeholder. A label of a single
// space is returned as it is, so no trimming happens before the emptiness check.
TEST(DriveRecord, DisplayLabel) {
    EXPECT_EQ(display_label(VolumeInfo{}), "<No Label>");
    EXPECT_EQ(display_label(VolumeInfo{" ", "", 0, 0, 0}), " ");
    EXPECT_EQ(display_label(VolumeInfo{"System", "NTFS", 0, 0, 0}), "System");
}

// The serial prints as two four-digit upper-case hex halves, high half first, each zero-padded.
// For example, 0x00AB12CD becomes "00AB:12CD", not "AB:12CD".
TEST(DriveRecord, FormatSerial) {
    const std::vector<std::pair<std::uint32_t, std::string>> rows = {
        {0, "0000:0000"},          {0x00AB12CD, "00AB:12CD"}, {0x1234ABCD, "1234:ABCD"},
        {0x1A2B3C4D, "1A2B:3C4D"}, {0xFFFFFFFF, "FFFF:FFFF"},
    };
    for (const auto& [serial, text] : rows) {
        EXPECT_EQ(format_serial(serial), text);
    }
}

}  // namespace
}  // namespace drivlet
