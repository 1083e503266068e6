#pragma once

#include <cstdint>
#include <memory>

namespace drivlet {

// The three storage queries the drive walk is built on, named after the Win32
// functions that answer them on Windows. Root paths and names are
// NUL-terminated UTF-16.
class DrivePlatform {
  public:
    virtual ~DrivePlatform() = default;

    // Bit 0 for A: up to bit 25 for Z:.
    virtual std::uint32_t GetLogicalDrives() = 0;
    virtual std::uint32_t GetDriveTypeW(const char16_t* root_path) = 0;
    // Non-zero on success.
    virtual int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                                      std::uint32_t volume_name_size, std::uint32_t* serial,
                                      std::uint32_t* max_component_length, std::uint32_t* flags,
                                      char16_t* file_system_name,
                                      std::uint32_t file_system_name_size) = 0;
};

// The machine's own drives; one file per platform.
std::unique_ptr<DrivePlatform> make_system_platform();

}  // namespace drivlet
