#include <windows.h>

#include "drives/drive_platform.hpp"

namespace drivlet {
namespace {

// wchar_t is UTF-16 on Windows: the buffers pass through unchanged.
const wchar_t* wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}
wchar_t* wide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}

class Win32Platform final : public DrivePlatform {
  public:
    std::uint32_t GetLogicalDrives() override { return ::GetLogicalDrives(); }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        return ::GetDriveTypeW(wide(root_path));
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        DWORD serial_cell = 0;
        DWORD length_cell = 0;
        DWORD flags_cell = 0;
        const BOOL succeeded = ::GetVolumeInformationW(
            wide(root_path), wide(volume_name), volume_name_size, &serial_cell, &length_cell,
            &flags_cell, wide(file_system_name), file_system_name_size);
        *serial = serial_cell;
        *max_component_length = length_cell;
        *flags = flags_cell;
        return succeeded ? 1 : 0;
    }
};

}  // namespace

std::unique_ptr<DrivePlatform> make_system_platform() {
    return std::make_unique<Win32Platform>();
}

}  // namespace drivlet
