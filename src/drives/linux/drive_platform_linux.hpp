// The Linux drive platform: the mounted volumes below a system root, as drives.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/statvfs.h>

#include "drives/drive_platform.hpp"
#include "drives/linux/path_status_linux.hpp"

namespace drivlet {

using VolumeStat = std::function<int(const char* path, struct statvfs* status)>;

// The mounted volumes below system_root ("/" on a live system), as drives.
std::unique_ptr<DrivePlatform> make_mounts_platform(
    std::filesystem::path system_root, VolumeStat volume_stat = volume_status,
    std::chrono::milliseconds budget = DRIVE_QUERY_BUDGET);

}  // namespace drivlet
