#pragma once

#include <windows.h>

#include <memory>

#include "drives/drive_platform.hpp"

namespace drivlet {

// The volume query's system call, replaceable so that what surrounds it can be
// tried.
using VolumeInformationCall = BOOL(WINAPI*)(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD,
                                            LPWSTR, DWORD);

// The error mode in force for the calling thread while each volume query runs:
// an empty drive then fails the query instead of opening the system's "There
// is no disk in the drive" dialog, which would block the run until clicked.
inline constexpr UINT VOLUME_QUERY_ERROR_MODE = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

std::unique_ptr<DrivePlatform> make_win32_platform(
    VolumeInformationCall volume_information = ::GetVolumeInformationW);

}  // namespace drivlet
