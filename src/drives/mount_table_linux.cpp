#include <algorithm>
#include <array>
#include <charconv>
#include <unordered_map>

#include "drives/mounts_linux.hpp"

namespace drivlet {
namespace {

// Kernel interfaces and helpers that hold no user data.
constexpr std::array<std::string_view, 32> PSEUDO_FILE_SYSTEMS = {
    "anon_inodefs",    "autofs",     "binfmt_misc", "bpf",           "cgroup",   "cgroup2",
    "configfs",        "cpuset",     "debugfs",     "devpts",        "devtmpfs", "efivarfs",
    "fuse.gvfsd-fuse", "fuse.lxcfs", "fuse.portal", "fuse.snapfuse", "fusectl",  "hugetlbfs",
    "mqueue",          "nfsd",       "nsfs",        "pipefs",        "proc",     "pstore",
    "rpc_pipefs",      "securityfs", "selinuxfs",   "sockfs",        "squashfs", "sysfs",
    "tracefs",         "rootfs",
};

// Where the system keeps its own memory file systems.
constexpr std::array<std::string_view, 4> SYSTEM_DIRECTORIES = {"/dev", "/run", "/proc", "/sys"};

bool is_below(std::string_view path, std::string_view directory) {
    return path.starts_with(directory) &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

bool parse_number(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits on single spaces, the separator mountinfo uses.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    while (!line.empty()) {
        const std::size_t space = line.find(' ');
        fields.push_back(line.substr(0, space));
        line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    return fields;
}

}  // namespace

std::string unescape_mount_field(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto is_octal = [&field](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        if (field[i] == '\\' && is_octal(i + 1) && is_octal(i + 2) && is_octal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            text.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    const std::vector<std::string_view> fields = fields_of(line);
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 10 || separator - fields.begin() < 6 || fields.end() - separator < 3) {
        return std::nullopt;
    }
    const std::string_view device = fields[2];
    const std::size_t colon = device.find(':');
    MountEntry mount;
    if (colon == std::string_view::npos || !parse_number(device.substr(0, colon), mount.major) ||
        !parse_number(device.substr(colon + 1), mount.minor) || !fields[4].starts_with('/')) {
        return std::nullopt;
    }
    mount.mount_point = unescape_mount_field(fields[4]);
    mount.file_system = unescape_mount_field(separator[1]);
    mount.source = unescape_mount_field(separator[2]);
    return mount;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (auto mount = parse_mountinfo_line(text.substr(0, newline))) {
            mounts.push_back(std::move(*mount));
        }
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    return mounts;
}

bool is_volume(const MountEntry& mount) {
    if (mount.mount_point == "/") {
        return true;
    }
    if (std::find(PSEUDO_FILE_SYSTEMS.begin(), PSEUDO_FILE_SYSTEMS.end(), mount.file_system) !=
        PSEUDO_FILE_SYSTEMS.end()) {
        return false;
    }
    const bool memory = mount.file_system == "tmpfs" || mount.file_system == "ramfs";
    return !(memory && std::any_of(SYSTEM_DIRECTORIES.begin(), SYSTEM_DIRECTORIES.end(),
                                   [&mount](std::string_view directory) {
                                       return is_below(mount.mount_point, directory);
                                   }));
}

DriveLetters assign_letters(std::vector<MountEntry> mounts) {
    // A later mount on the same point hides the earlier one.
    std::unordered_map<std::string, std::size_t> visible;
    visible.reserve(mounts.size());
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        visible[mounts[i].mount_point] = i;
    }
    std::vector<MountEntry> volumes;
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        if (visible[mounts[i].mount_point] == i && is_volume(mounts[i])) {
            volumes.push_back(std::move(mounts[i]));
        }
    }
    std::sort(volumes.begin(), volumes.end(), [](const MountEntry& a, const MountEntry& b) {
        return a.mount_point < b.mount_point;
    });
    // Bind mounts and subvolumes share their file system's device number:
    // keep the shortest mount point of each, which "/" always is.
    std::unordered_map<std::uint64_t, std::size_t> by_device;
    by_device.reserve(volumes.size());
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::uint64_t device = std::uint64_t{volumes[i].major} << 32 | volumes[i].minor;
        const auto [kept, inserted] = by_device.try_emplace(device, i);
        if (!inserted && volumes[i].mount_point.size() < volumes[kept->second].mount_point.size()) {
            kept->second = i;
        }
    }
    DriveLetters letters;
    std::size_t next = 'D' - 'A';
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        const std::uint64_t device = std::uint64_t{volumes[i].major} << 32 | volumes[i].minor;
        if (by_device[device] != i) {
            continue;
        }
        if (volumes[i].mount_point == "/") {
            letters['C' - 'A'] = std::move(volumes[i]);
        } else if (next < letters.size()) {
            letters[next++] = std::move(volumes[i]);
        }
    }
    return letters;
}

}  // namespace drivlet
