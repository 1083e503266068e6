#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "drives/mounts_linux.hpp"
#include "style/unicode.hpp"

namespace drivlet {
namespace {

constexpr std::uint32_t DRIVE_NO_ROOT_DIR = 1;

std::optional<std::string> read_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string content;
    char chunk[16384];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got > 0) {
            content.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            failed = got < 0;
            break;
        }
    }
    ::close(descriptor);
    return failed ? std::nullopt : std::optional(std::move(content));
}

std::optional<std::string> read_link(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

// A device link such as /dev/mapper/home -> ../dm-1 names the device node it
// points to; anything else names itself. Sources that are no device path
// (tmpfs, server:/export) are never looked up.
std::string device_node(const std::string& root, const std::string& path) {
    const auto target = path.starts_with("/dev/") ? read_link(root + path) : std::nullopt;
    if (!target) {
        return path;
    }
    const std::filesystem::path link(path);
    return (target->starts_with('/') ? std::filesystem::path(*target)
                                     : link.parent_path() / *target)
        .lexically_normal()
        .string();
}

// Reads a folder of udev links (/dev/disk/by-label and the like) into a map
// from the device node each link names to the link's own name.
std::unordered_map<std::string, std::string> read_device_links(const std::string& root,
                                                               const std::string& folder) {
    std::unordered_map<std::string, std::string> names;
    DIR* directory = ::opendir((root + folder).c_str());
    if (directory == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace(device_node(root, folder + "/" + name), name);
        }
    }
    ::closedir(directory);
    return names;
}

// Copies UTF-8 text into a platform name buffer as NUL-terminated UTF-16,
// cut to fit without splitting a surrogate pair.
void copy_name(std::string_view text, char16_t* buffer, std::uint32_t size) {
    if (size == 0) {
        return;
    }
    const std::u16string units = utf8_to_utf16(text);
    std::size_t count = std::min<std::size_t>(units.size(), size - 1);
    if (count > 0 && count < units.size() && is_high_surrogate(units[count - 1])) {
        --count;
    }
    std::copy_n(units.begin(), count, buffer);
    buffer[count] = u'\0';
}

class MountsPlatform final : public DrivePlatform {
  public:
    MountsPlatform(std::filesystem::path system_root, VolumeStat volume_stat,
                   std::chrono::milliseconds query_timeout)
        : root_(system_root.string()), volume_stat_(std::move(volume_stat), query_timeout) {
        if (root_.ends_with('/')) {
            root_.pop_back();
        }
    }

    // The mounts are read once, here, and every later query answers from
    // this snapshot.
    std::uint32_t GetLogicalDrives() override {
        const auto mountinfo = read_file(root_ + "/proc/self/mountinfo");
        if (!mountinfo) {
            return 0;
        }
        letters_ = assign_letters(parse_mountinfo(*mountinfo));
        labels_ = read_device_links(root_, "/dev/disk/by-label");
        uuids_ = read_device_links(root_, "/dev/disk/by-uuid");
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < letters_.size(); ++i) {
            if (letters_[i]) {
                mask |= std::uint32_t{1} << i;
            }
        }
        return mask;
    }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        const MountEntry* mount = mount_for(root_path);
        // The kernel marks a mount whose mount point was removed; asking the
        // file system itself could hang on a dead share.
        if (mount == nullptr || mount->mount_point.ends_with(" (deleted)")) {
            return DRIVE_NO_ROOT_DIR;
        }
        return drive_type_code(*mount, is_removable(*mount));
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        const MountEntry* mount = mount_for(root_path);
        if (mount == nullptr) {
            return 0;
        }
        const auto status = volume_stat_.query(root_ + mount->mount_point);
        if (!status) {
            return 0;
        }
        const std::string node = device_node(root_, mount->source);
        const auto label = labels_.find(node);
        const auto uuid = uuids_.find(node);
        copy_name(label == labels_.end() ? "" : unescape_udev_name(label->second), volume_name,
                  volume_name_size);
        copy_name(mount->file_system, file_system_name, file_system_name_size);
        *serial = uuid == uuids_.end() ? 0 : serial_from_uuid(uuid->second);
        *max_component_length = static_cast<std::uint32_t>(status->f_namemax);
        *flags = file_system_flags(mount->file_system, (status->f_flag & ST_RDONLY) != 0);
        return 1;
    }

  private:
    const MountEntry* mount_for(const char16_t* root_path) const {
        const char16_t letter = root_path[0];
        if (letter < u'A' || letter > u'Z' || !letters_[letter - u'A']) {
            return nullptr;
        }
        return &*letters_[letter - u'A'];
    }

    // Partitions have no removable attribute of their own: their disk has.
    bool is_removable(const MountEntry& mount) const {
        const std::string node = device_node(root_, mount.source);
        if (!node.starts_with("/dev/")) {
            return false;
        }
        const std::string block =
            root_ + "/sys/class/block/" + std::filesystem::path(node).filename().string();
        auto flag = read_file(block + "/removable");
        if (!flag) {
            flag = read_file(block + "/../removable");
        }
        return flag && flag->starts_with('1');
    }

    std::string root_;
    BoundedVolumeStat volume_stat_;
    DriveLetters letters_;
    std::unordered_map<std::string, std::string> labels_;
    std::unordered_map<std::string, std::string> uuids_;
};

}  // namespace

std::unique_ptr<DrivePlatform> make_mounts_platform(std::filesystem::path system_root,
                                                    VolumeStat volume_stat,
                                                    std::chrono::milliseconds query_timeout) {
    return std::make_unique<MountsPlatform>(std::move(system_root), std::move(volume_stat),
                                            query_timeout);
}

std::unique_ptr<DrivePlatform> make_system_platform() {
    return make_mounts_platform("/");
}

}  // namespace drivlet
