// The Windows drive platform and the system calls behind it.
#pragma once

#include <windows.h>

#include <chrono>
#include <memory>

#include "drives/drive_platform.hpp"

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
    HANDLE(WINAPI* create_thread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                  DWORD, LPDWORD);
};

// The machine's own calls.
Win32Calls system_calls();

// A mapped share that Windows cannot reach, or a disc spinning up, can keep a
// query waiting for half a minute or for good. Every present drive is asked on
// a helper thread of its own from the moment the drive mask is read, and all of
// them share this one budget: a drive that has not answered by then is shown
// with what is known without asking it.
inline constexpr std::chrono::milliseconds DRIVE_QUERY_BUDGET{2000};

// The error mode each helper sets before its first query: an empty drive then
// fails the query instead of opening the system's "There is no disk in the
// drive" dialog, which would hold the drive's answer until clicked.
inline constexpr UINT DRIVE_QUERY_ERROR_MODE = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

std::unique_ptr<DrivePlatform> make_win32_platform(
    const Win32Calls& calls, std::chrono::milliseconds budget = DRIVE_QUERY_BUDGET);

}  // namespace drivlet
