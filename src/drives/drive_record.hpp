// What a drive's queries found: the volume's facts and the drive's record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "drives/drive_type.hpp"

namespace drivlet {

// The file-system flag bits of the platform's volume query that the reports
// name; every other bit is ignored.
namespace fs_flag {
inline constexpr std::uint32_t CASE_SENSITIVE = 0x00000001;
inline constexpr std::uint32_t CASE_PRESERVED = 0x00000002;
inline constexpr std::uint32_t UNICODE_NAMES = 0x00000004;
inline constexpr std::uint32_t PERSISTENT_ACLS = 0x00000008;
inline constexpr std::uint32_t FILE_COMPRESSION = 0x00000010;
inline constexpr std::uint32_t VOLUME_QUOTAS = 0x00000020;
inline constexpr std::uint32_t SPARSE_FILES = 0x00000040;
inline constexpr std::uint32_t REPARSE_POINTS = 0x00000080;
inline constexpr std::uint32_t VOLUME_COMPRESSED = 0x00008000;
inline constexpr std::uint32_t OBJECT_IDS = 0x00010000;
inline constexpr std::uint32_t ENCRYPTION = 0x00020000;
inline constexpr std::uint32_t NAMED_STREAMS = 0x00040000;
inline constexpr std::uint32_t READ_ONLY_VOLUME = 0x00080000;
}  // namespace fs_flag

// What the platform told about a volume whose query succeeded.
struct VolumeInfo {
    std::string label;
    std::string file_system;
    std::uint32_t serial = 0;
    std::uint32_t max_component_length = 0;
    std::uint32_t flags = 0;
};

// One present drive letter; an absent volume means its query failed.
struct DriveRecord {
    char letter = 'A';
    std::string root_path;
    DriveType drive_type = DriveType::Unknown;
    std::optional<VolumeInfo> volume;
};

// The label as both reports show it: "<No Label>" for an empty one.
std::string display_label(const VolumeInfo& volume);

// Eight upper-case hexadecimal digits with a colon after the fourth.
std::string format_serial(std::uint32_t serial);

}  // namespace drivlet
