#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/statvfs.h>

#include "drives/drive_platform.hpp"

namespace drivlet {

using VolumeStat = std::function<int(const char* path, struct statvfs* status)>;

// A dead network share can keep statvfs waiting for minutes. All volume
// queries of a run share this one budget, from the moment the drive list is
// read; a volume that has not answered by then counts as not ready.
inline constexpr std::chrono::milliseconds VOLUME_QUERY_TIMEOUT{2000};

// The mounted volumes below system_root ("/" on a live system), as drives.
std::unique_ptr<DrivePlatform> make_mounts_platform(
    std::filesystem::path system_root, VolumeStat volume_stat = ::statvfs,
    std::chrono::milliseconds query_timeout = VOLUME_QUERY_TIMEOUT);

}  // namespace drivlet
