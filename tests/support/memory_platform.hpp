// Made-up drives behind the platform interface, and a report that logs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "drives/drive_platform.hpp"
#include "drives/drive_walk.hpp"

namespace drivlet::testing {

struct MadeUpVolume {
    std::u16string label;
    std::u16string file_system;
    std::uint32_t serial = 0;
    std::uint32_t max_component_length = 255;
    std::uint32_t flags = 0;
};

struct MadeUpDrive {
    std::uint32_t type_code = to_code(DriveType::Fixed);
    std::optional<MadeUpVolume> volume;  // none: the volume query fails
};

// Made-up drives behind the platform interface. Every call, and every report
// operation of a LoggingReport sharing the log, is appended to one log, so a
// test can read the order in which the walk works.
class MemoryPlatform final : public DrivePlatform {
  public:
    MemoryPlatform(std::map<char, MadeUpDrive> drives, std::vector<std::string>& log);
    // A mask of its own, e.g. with bits that name no drive.
    MemoryPlatform(std::uint32_t mask, std::map<char, MadeUpDrive> drives,
                   std::vector<std::string>& log);

    std::uint32_t GetLogicalDrives() override;
    std::uint32_t GetDriveTypeW(const char16_t* root_path) override;
    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override;

    // Units written into a name buffer after the name's NUL.
    std::u16string after_nul;

  private:
    std::uint32_t mask_;
    std::map<char, MadeUpDrive> drives_;
    std::vector<std::string>& log_;
};

// A report that only logs what the walk asks of it.
class LoggingReport final : public DriveReport {
  public:
    explicit LoggingReport(std::vector<std::string>& log) : log_(log) {}
    void write_heading() override;
    void drive_typed(const DriveRecord& record) override;
    void drive_done(const DriveRecord& record) override;

  private:
    std::vector<std::string>& log_;
};

}  // namespace drivlet::testing
