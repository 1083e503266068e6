// Made-up drives behind the platform interface, and a report that logs.
#include "support/memory_platform.hpp"

#include <algorithm>

#include "style/text/unicode.hpp"

namespace drivlet::testing {
namespace {

// The root path as it arrived, checked to be exactly letter, ':', '\', NUL.
std::string describe_root(const char16_t* root_path) {
    // Four units are copied, so the NUL after "C:\" is checked as well. For example, u"C:\\" logs
    // as "C:\", and any other shape gets "(bad root)" appended.
    std::u16string units(root_path, 4);
    std::string text = utf16_to_utf8(units.substr(0, 3));
    return units[3] == u'\0' && std::u16string_view(root_path).size() == 3 ? text
                                                                           : text + "(bad root)";
}

// The buffer receives the name, its NUL, then after_nul, cut to size units. For example, u"DATA"
// with after_nul u"xy" and size 6 gives D A T A NUL x. With size 4 the NUL is cut off.
void write_name(const std::u16string& name, const std::u16string& after, char16_t* buffer,
                std::uint32_t size) {
    std::u16string units = name + u'\0' + after;
    units.resize(std::min<std::size_t>(units.size(), size));
    std::copy(units.begin(), units.end(), buffer);
}

// Used to check that the caller zeroed its output buffers before the call.
bool all_zero(const char16_t* buffer, std::uint32_t size) {
    return std::all_of(buffer, buffer + size, [](char16_t unit) { return unit == 0; });
}

}  // namespace

// The delegated constructor starts mask_ at 0, then sets one bit per letter. 'A' sets bit 0 and
// 'C' sets bit 2, so drives A and C give 0b101. The loop reads drives_, because drives has already
// been moved into it.
MemoryPlatform::MemoryPlatform(std::map<char, MadeUpDrive> drives, std::vector<std::string>& log)
    : MemoryPlatform(0, std::move(drives), log) {
    for (const auto& [letter, drive] : drives_) {
        mask_ |= std::uint32_t{1} << (letter - 'A');
    }
}

// Here the mask is taken as given, independent of the map, so it may carry bits for letters with
// no drive.
MemoryPlatform::MemoryPlatform(std::uint32_t mask, std::map<char, MadeUpDrive> drives,
                               std::vector<std::string>& log)
    : mask_(mask), drives_(std::move(drives)), log_(log) {}

std::uint32_t MemoryPlatform::GetLogicalDrives() {
    log_.push_back("GetLogicalDrives");
    return mask_;
}

std::uint32_t MemoryPlatform::GetDriveTypeW(const char16_t* root_path) {
    log_.push_back("GetDriveTypeW " + describe_root(root_path));
    const auto drive = drives_.find(static_cast<char>(root_path[0]));
    // A letter missing from the map returns 1.
    return drive == drives_.end() ? 1 : drive->second.type_code;
}

int MemoryPlatform::GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                                          std::uint32_t volume_name_size, std::uint32_t* serial,
                                          std::uint32_t* max_component_length, std::uint32_t* flags,
                                          char16_t* file_system_name,
                                          std::uint32_t file_system_name_size) {
    // clean requires every output pointer to be non-null and every output to be zero on entry. The
    // log line is written before the lookup, so failing drives also record the call and its buffer
    // sizes.
    const bool clean = volume_name && file_system_name && serial && max_component_length && flags &&
                       all_zero(volume_name, volume_name_size) &&
                       all_zero(file_system_name, file_system_name_size) && *serial == 0 &&
                       *max_component_length == 0 && *flags == 0;
    log_.push_back("GetVolumeInformationW " + describe_root(root_path) + " " +
                   std::to_string(volume_name_size) + " " + std::to_string(file_system_name_size) +
                   (clean ? "" : " (unclean outputs)"));
    const auto drive = drives_.find(static_cast<char>(root_path[0]));
    // An unknown letter or a drive without a volume returns 0 and leaves every output untouched.
    if (drive == drives_.end() || !drive->second.volume) {
        return 0;
    }
    const MadeUpVolume& volume = *drive->second.volume;
    write_name(volume.label, after_nul, volume_name, volume_name_size);
    write_name(volume.file_system, after_nul, file_system_name, file_system_name_size);
    *serial = volume.serial;
    *max_component_length = volume.max_component_length;
    *flags = volume.flags;
    return 1;
}

void LoggingReport::write_heading() {
    log_.push_back("write_heading");
}

// A record that already holds a volume at the typed stage is flagged. This lets a test see whether
// the volume was queried before the type was reported.
void LoggingReport::drive_typed(const DriveRecord& record) {
    log_.push_back("drive_typed " + record.root_path + " " +
                   std::string(display_name(record.drive_type)) +
                   (record.volume ? " (volume too early)" : ""));
}

void LoggingReport::drive_done(const DriveRecord& record) {
    // Ready or not ready depends only on whether the record's volume was set.
    log_.push_back("drive_done " + record.root_path + (record.volume ? " ready" : " not ready"));
}

}  // namespace drivlet::testing
