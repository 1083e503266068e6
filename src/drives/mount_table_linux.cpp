/*
 * Turns the text of /proc/self/mountinfo into MountEntry records and gives drive letters to the
 * mounts a user would count as volumes. parse_mountinfo splits the text into lines, and
 * parse_mountinfo_line takes each line's device number, mount point, type and source, undoing
 * octal escapes and skipping lines that do not parse. assign_letters then drops mounts hidden by a
 * later one on the same point, those is_volume refuses, and all but the shortest mount point of
 * each device number, before handing out the letters.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <tuple>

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

// The directory itself or a path inside it: "/devices" is not below "/dev", because the character
// after the prefix must be '/'.
bool is_below(std::string_view path, std::string_view directory) {
    return path.starts_with(directory) &&
           (path.size() == directory.size() || path[directory.size()] == '/');
}

// Succeeds only when all of the text is a number that fits: "8a", empty text or a value past
// 2^32-1 fail.
bool parse_number(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes the next field, up to a single space, off the front of the line.
std::string_view next_field(std::string_view& rest) {
    // With no space left, the whole rest is the field and rest becomes empty; two spaces in a row
    // give an empty field.
    const std::size_t space = rest.find(' ');
    const std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return field;
}

}  // namespace

std::string unescape_mount_field(std::string_view field) {
    if (field.find('\\') == std::string_view::npos) {
        return std::string(field);
    }
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto is_octal = [&field](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        // Only a backslash followed by three octal digits is decoded, e.g. "\040" gives 0*64+4*8+0
        // = 32, a space; any other backslash is kept as it is.
        if (field[i] == '\\' && is_octal(i + 1) && is_octal(i + 2) && is_octal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            text.push_back(static_cast<char>(value & 0xFF));
            // Skips the three digits; the loop's ++i then moves past the last of them.
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::array<std::string_view, 6> head;
    // The six leading fields must all be there, or the line is rejected.
    for (std::string_view& field : head) {
        if (line.empty()) {
            return std::nullopt;
        }
        field = next_field(line);
    }
    std::string_view separator;
    // Skips the optional tagged fields up to the lone "-"; a line without one is rejected.
    while (separator != "-") {
        if (line.empty()) {
            return std::nullopt;
        }
        separator = next_field(line);
    }
    const std::string_view type = next_field(line);
    const std::string_view source = next_field(line);
    // The device field reads like "8:1", major 8 and minor 1.
    const std::string_view device = head[2];
    const std::size_t colon = device.find(':');
    MountEntry mount;
    // Rejects a line that ends at the source with no super-options after it, a device field
    // without a colon or with non-numbers, and a mount point that is not absolute.
    if (line.empty() || colon == std::string_view::npos ||
        !parse_number(device.substr(0, colon), mount.major) ||
        !parse_number(device.substr(colon + 1), mount.minor) || !head[4].starts_with('/')) {
        return std::nullopt;
    }
    mount.mount_point = unescape_mount_field(head[4]);
    mount.file_system = unescape_mount_field(type);
    mount.source = unescape_mount_field(source);
    return mount;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    // A last line without a newline is still read; empty and malformed lines are dropped.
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
    // The root counts whatever its file system is.
    if (mount.mount_point == "/") {
        return true;
    }
    if (std::find(PSEUDO_FILE_SYSTEMS.begin(), PSEUDO_FILE_SYSTEMS.end(), mount.file_system) !=
        PSEUDO_FILE_SYSTEMS.end()) {
        return false;
    }
    // tmpfs or ramfs at or under /dev, /run, /proc or /sys belongs to the system; elsewhere (e.g.
    // /mnt/ram) it counts.
    const bool memory = mount.file_system == "tmpfs" || mount.file_system == "ramfs";
    return !(memory && std::any_of(SYSTEM_DIRECTORIES.begin(), SYSTEM_DIRECTORIES.end(),
                                   [&mount](std::string_view directory) {
                                       return is_below(mount.mount_point, directory);
                                   }));
}

// Taken by value because the chosen entries are moved into the letters.
DriveLetters assign_letters(std::vector<MountEntry> mounts) {
    // Mount points in order; among mounts on the same point the later one,
    // which hides the earlier, comes last.
    std::vector<std::size_t> by_point(mounts.size());
    for (std::size_t i = 0; i < by_point.size(); ++i) {
        by_point[i] = i;
    }
    // The stable sort keeps mountinfo order among mounts on one point, so the last of them is the
    // visible one.
    std::stable_sort(by_point.begin(), by_point.end(), [&mounts](std::size_t a, std::size_t b) {
        return mounts[a].mount_point < mounts[b].mount_point;
    });
    std::vector<std::size_t> volumes;
    for (std::size_t k = 0; k < by_point.size(); ++k) {
        const MountEntry& mount = mounts[by_point[k]];
        const bool hidden =
            k + 1 < by_point.size() && mounts[by_point[k + 1]].mount_point == mount.mount_point;
        if (!hidden && is_volume(mount)) {
            volumes.push_back(by_point[k]);
        }
    }
    // Bind mounts and subvolumes share their file system's device number:
    // keep the shortest mount point of each, which "/" always is.
    std::vector<std::size_t> by_device = volumes;
    const auto device_then_length = [&mounts](std::size_t a, std::size_t b) {
        const MountEntry& x = mounts[a];
        const MountEntry& y = mounts[b];
        return std::forward_as_tuple(x.major, x.minor, x.mount_point.size(), x.mount_point) <
               std::forward_as_tuple(y.major, y.minor, y.mount_point.size(), y.mount_point);
    };
    // Orders by device, then mount-point length, then text, so the first of each device's run is
    // the one kept; "/" is always first of its own run.
    std::sort(by_device.begin(), by_device.end(), device_then_length);
    std::vector<bool> kept(mounts.size(), false);
    for (std::size_t k = 0; k < by_device.size(); ++k) {
        const MountEntry& mount = mounts[by_device[k]];
        kept[by_device[k]] = k == 0 || mounts[by_device[k - 1]].major != mount.major ||
                             mounts[by_device[k - 1]].minor != mount.minor;
    }
    DriveLetters letters;
    std::size_t next = 'D' - 'A';
    // Walks volumes in mount-point order, which sets the order of D: onwards; "/" sorts first, so
    // it never uses up D:.
    for (const std::size_t i : volumes) {
        if (!kept[i]) {
            continue;
        }
        if (mounts[i].mount_point == "/") {
            letters['C' - 'A'] = std::move(mounts[i]);
        } else if (next < letters.size()) {
            // Volumes past Z: get no letter.
            letters[next++] = std::move(mounts[i]);
        }
    }
    return letters;
}

}  // namespace drivlet
