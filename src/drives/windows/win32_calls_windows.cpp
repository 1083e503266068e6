// The machine's own Win32 calls for the drive platform's table.
#include "drives/windows/win32_calls_windows.hpp"

namespace drivlet {
namespace {

// Loaded on first use, so that only a machine with network drives pays for it,
// and from the system folder alone.
DWORD WINAPI connection_through_mpr(LPCWSTR local_name, LPWSTR remote_name, LPDWORD length) {
    using Call = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
    static const Call call = []() -> Call {
        const HMODULE mpr = ::LoadLibraryExW(L"mpr.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (mpr == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<Call>(
            reinterpret_cast<void (*)()>(::GetProcAddress(mpr, "WNetGetConnectionW")));
    }();
    return call != nullptr ? call(local_name, remote_name, length) : ERROR_NOT_SUPPORTED;
}

}  // namespace

Win32Calls system_calls() {
    return {.logical_drives = ::GetLogicalDrives,
            .drive_type = ::GetDriveTypeW,
            .volume_information = ::GetVolumeInformationW,
            .connection = connection_through_mpr,
            .dos_device = ::QueryDosDeviceW,
            .cancel_io = ::CancelSynchronousIo,
            .create_thread = ::CreateThread,
            .windows_directory = ::GetSystemWindowsDirectoryW};
}

}  // namespace drivlet
