#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/statvfs.h>

#include "drives/drive_platform.hpp"

namespace drivlet {

// One line of /proc/self/mountinfo, with its octal escapes undone.
struct MountEntry {
    std::string mount_point;
    std::string file_system;
    std::string source;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

// Letters A: to Z:; A: and B: stay free, the root file system is C:.
using DriveLetters = std::array<std::optional<MountEntry>, 26>;

std::string unescape_mount_field(std::string_view field);
std::optional<MountEntry> parse_mountinfo_line(std::string_view line);
std::vector<MountEntry> parse_mountinfo(std::string_view text);

// What a user would call a disk or a share: no pseudo file system, no tmpfs
// of the system's own, one mount per file system.
bool is_volume(const MountEntry& mount);
DriveLetters assign_letters(std::vector<MountEntry> mounts);

// The Windows drive-type code for a mounted volume.
std::uint32_t drive_type_code(const MountEntry& mount, bool removable);

// The Windows-style serial number from a file system's UUID, 0 without one.
std::uint32_t serial_from_uuid(std::string_view uuid);

// The file-system flags that can be vouched for on this file system.
std::uint32_t file_system_flags(std::string_view file_system, bool read_only);

// Undoes udev's \xNN escapes in /dev/disk/by-label names.
std::string unescape_udev_name(std::string_view name);

using VolumeStat = std::function<int(const char* path, struct statvfs* status)>;

// A dead network share can keep statvfs waiting for minutes; past this bound
// the volume counts as not ready and the walk goes on.
inline constexpr std::chrono::milliseconds VOLUME_QUERY_TIMEOUT{2000};

// Runs the volume queries one at a time on a helper thread and waits at most
// the timeout for each answer. A helper whose query never returns is left
// behind, holding only its own state, and the next query gets a new one.
class BoundedVolumeStat {
  public:
    BoundedVolumeStat(VolumeStat volume_stat, std::chrono::milliseconds timeout);
    ~BoundedVolumeStat();
    BoundedVolumeStat(const BoundedVolumeStat&) = delete;
    BoundedVolumeStat& operator=(const BoundedVolumeStat&) = delete;

    // Nothing when the query failed or did not answer in time.
    std::optional<struct statvfs> query(const std::string& path);

  private:
    struct Channel;
    static void serve(std::shared_ptr<Channel> channel, VolumeStat volume_stat);
    // Lets the helper finish once it is free; it may be stuck in a query.
    void close();

    VolumeStat volume_stat_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<Channel> channel_;
};

// The mounted volumes below system_root ("/" on a live system), as drives.
std::unique_ptr<DrivePlatform> make_mounts_platform(
    std::filesystem::path system_root, VolumeStat volume_stat = ::statvfs,
    std::chrono::milliseconds query_timeout = VOLUME_QUERY_TIMEOUT);

}  // namespace drivlet
