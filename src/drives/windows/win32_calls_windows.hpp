// The Win32 calls behind the Windows drive platform, in one replaceable table.
#pragma once

#include <windows.h>

namespace drivlet {

// The volume query's system call.
using VolumeInformationCall = BOOL(WINAPI*)(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD,
                                            LPWSTR, DWORD);

// Every system call the Windows drive platform makes, replaceable so that
// what surrounds them can be tried: drives that answer late or never, a
// mapping that is remembered but not connected, threads that cannot be had.
struct Win32Calls {
    DWORD(WINAPI* logical_drives)();
    UINT(WINAPI* drive_type)(LPCWSTR root_path);
    VolumeInformationCall volume_information;
    // WNetGetConnectionW, for the letter and colon alone.
    DWORD(WINAPI* connection)(LPCWSTR local_name, LPWSTR remote_name, LPDWORD length);
    // QueryDosDeviceW: answered from the object namespace, never by the drive.
    DWORD(WINAPI* dos_device)(LPCWSTR device_name, LPWSTR target, DWORD size);
    BOOL(WINAPI* cancel_io)(HANDLE thread);
    HANDLE(WINAPI* create_thread)
    (LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
    // GetSystemWindowsDirectoryW: where Windows itself lives, known without
    // asking any drive.
    UINT(WINAPI* windows_directory)(LPWSTR buffer, UINT size);
};

// The machine's own calls.
Win32Calls system_calls();

// wchar_t is UTF-16 on Windows: the buffers pass through unchanged.
inline wchar_t* wide(char16_t* text) {
    return reinterpret_cast<wchar_t*>(text);
}
inline const wchar_t* wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace drivlet
