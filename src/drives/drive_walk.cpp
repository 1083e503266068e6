// The walk over the letters A to Z, one drive at a time.
#include "drives/drive_walk.hpp"

#include <array>
#include <cstdint>

#include "drives/wide_text.hpp"

namespace drivlet {

void enumerate_drives(DrivePlatform& platform, DriveReport& report, const OutputStream& out) {
    report.write_heading();
    // If the heading already failed the stream, no drive is queried at all.
    if (out.failed()) {
        return;
    }
    const std::uint32_t mask = platform.GetLogicalDrives();
    for (unsigned index = 0; index < 26; ++index) {
        // Bit n stands for letter 'A' + n. For example, mask 0x5 sets bits 0 and 2, which gives A
        // and C.
        if ((mask & (std::uint32_t{1} << index)) == 0) {
            continue;
        }
        DriveRecord record;
        record.letter = static_cast<char>('A' + index);
        record.root_path = {record.letter, ':', '\\'};
        // The same root as record.root_path, for example "C:\", but NUL-terminated UTF-16 for the
        // platform's wide calls.
        const std::array<char16_t, 4> root = {static_cast<char16_t>(record.letter), u':', u'\\',
                                              u'\0'};
        const char16_t* root_path = root.data();
        record.drive_type = query_drive_type(platform, root_path);
        // The report receives the letter and type before the volume query, which may be slow.
        report.drive_typed(record);
        if (out.failed()) {
            return;
        }
        record.volume = query_volume(platform, root_path);
        report.drive_done(record);
        if (out.failed()) {
            return;
        }
    }
}

DriveType query_drive_type(DrivePlatform& platform, const char16_t* root_path) {
    // Codes from 7 upward all become DriveType::Other.
    return from_code(platform.GetDriveTypeW(root_path));
}

std::optional<VolumeInfo> query_volume(DrivePlatform& platform, const char16_t* root_path) {
    // Zero-filled, so every unit the query does not write stays NUL.
    std::array<char16_t, NAME_BUFFER_UNITS> volume_name{};
    std::array<char16_t, NAME_BUFFER_UNITS> file_system_name{};
    std::uint32_t serial = 0;
    std::uint32_t max_component_length = 0;
    std::uint32_t flags = 0;
    const int succeeded = platform.GetVolumeInformationW(
        root_path, volume_name.data(), NAME_BUFFER_UNITS, &serial, &max_component_length, &flags,
        file_system_name.data(), NAME_BUFFER_UNITS);
    // On failure, volume stays empty, and the record keeps only its letter, path and type.
    if (succeeded == 0) {
        return std::nullopt;
    }
    return VolumeInfo{wide_to_text({volume_name.data(), volume_name.size()}),
                      wide_to_text({file_system_name.data(), file_system_name.size()}), serial,
                      max_component_length, flags};
}

}  // namespace drivlet
