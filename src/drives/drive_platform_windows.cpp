/*
 * Presents the Windows drive calls through the DrivePlatform interface. The drive mask and drive
 * type go straight to the system. The volume query goes through the injected
 * VolumeInformationCall, with the thread's error mode changed only for that call. char16_t buffers
 * are passed to the wide-character API by reinterpreting them, not by converting them.
 */
#include "drives/drive_platform_windows.hpp"

namespace drivlet {
namespace {

// wchar_t is UTF-16 on Windows: the buffers pass through unchanged.
const wchar_t* wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}
wchar_t* wide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}

// Sets the thread's error mode for its lifetime and puts the previous one back.
class ScopedThreadErrorMode {
  public:
    explicit ScopedThreadErrorMode(UINT mode) {
        // When setting the mode fails, previous_ takes the requested mode, so the destructor sets
        // that mode again rather than a value that was never read.
        if (!::SetThreadErrorMode(mode, &previous_)) {
            previous_ = static_cast<DWORD>(mode);
        }
    }
    ~ScopedThreadErrorMode() { ::SetThreadErrorMode(previous_, nullptr); }
    ScopedThreadErrorMode(const ScopedThreadErrorMode&) = delete;
    ScopedThreadErrorMode& operator=(const ScopedThreadErrorMode&) = delete;

  private:
    DWORD previous_ = 0;
};

class Win32Platform final : public DrivePlatform {
  public:
    explicit Win32Platform(VolumeInformationCall volume_information)
        : volume_information_(volume_information) {}

    std::uint32_t GetLogicalDrives() override { return ::GetLogicalDrives(); }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        return ::GetDriveTypeW(wide(root_path));
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        // The system call writes DWORDs; they are gathered here and copied into the interface's
        // uint32 outputs once the call returns.
        DWORD serial_cell = 0;
        DWORD length_cell = 0;
        DWORD flags_cell = 0;
        BOOL succeeded = FALSE;
        {
            // The inner block ends the error mode's scope, so the previous mode is back before the
            // results are copied.
            const ScopedThreadErrorMode quiet(VOLUME_QUERY_ERROR_MODE);
            succeeded = volume_information_(wide(root_path), wide(volume_name), volume_name_size,
                                            &serial_cell, &length_cell, &flags_cell,
                                            wide(file_system_name), file_system_name_size);
        }
        *serial = serial_cell;
        *max_component_length = length_cell;
        *flags = flags_cell;
        // Any nonzero BOOL becomes 1, matching the interface's 0 or 1 answer.
        return succeeded ? 1 : 0;
    }

  private:
    VolumeInformationCall volume_information_;
};

}  // namespace

std::unique_ptr<DrivePlatform> make_win32_platform(VolumeInformationCall volume_information) {
    return std::make_unique<Win32Platform>(volume_information);
}

std::unique_ptr<DrivePlatform> make_system_platform() {
    return make_win32_platform();
}

}  // namespace drivlet
