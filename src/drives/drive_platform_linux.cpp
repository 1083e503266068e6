#include "drives/drive_platform_linux.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>

#include "drives/bounded_calls_linux.hpp"
#include "drives/device_facts_linux.hpp"
#include "drives/drive_type.hpp"
#include "drives/mount_rules_linux.hpp"
#include "drives/system_files_linux.hpp"
#include "drives/volume_facts_linux.hpp"
#include "style/unicode.hpp"

namespace drivlet {
namespace {

// The kernel's mark on a mount point that was removed.
constexpr std::string_view DELETED_MARK = " (deleted)";

// Helper lanes: the bind-mount checks have one, local disks and RAM disks
// share one in line, so that one thread serves a plain machine. Every other
// volume (a share, a FUSE file system, anything without a device of its own)
// may hang, and gets a lane of its own, so that it holds up no other.
constexpr std::size_t CHECK_LANE = 0;
constexpr std::size_t LOCAL_LANE = 1;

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

// What a bounded call wrote; shared with the call, which may outlive the run.
struct StatAnswer {
    int result = -1;
    struct statvfs status {};
};

// Everything known of one lettered drive, gathered when the list is read.
struct LinuxDrive {
    MountEntry mount;
    std::uint32_t type = drive_code::UNKNOWN;
    std::string label;
    std::uint32_t serial = 0;
    std::shared_ptr<StatAnswer> answer;
    std::size_t call = 0;
};

class MountsPlatform final : public DrivePlatform {
  public:
    MountsPlatform(std::filesystem::path system_root, VolumeStat volume_stat,
                   std::chrono::milliseconds query_timeout)
        : root_(system_root.string()),
          volume_stat_(std::move(volume_stat)),
          query_timeout_(query_timeout) {
        if (root_.ends_with('/')) {
            root_.pop_back();
        }
    }

    // The mounts are read once, here; every volume query starts here too, and
    // the later calls only translate what was gathered.
    std::uint32_t GetLogicalDrives() override {
        calls_.emplace(BoundedCalls::Clock::now() + query_timeout_);
        drives_ = {};
        const std::vector<MountEntry> mounts = read_mounts();
        DeviceDirectory devices(root_);
        std::unordered_map<std::size_t, DeviceFacts> facts;
        const auto device_of = [&](std::size_t mount) -> const DeviceFacts& {
            auto [entry, unread] = facts.try_emplace(mount);
            if (unread) {
                entry->second = devices.facts_for(mounts[mount]);
            }
            return entry->second;
        };
        const DriveLetters letters = assign_letters(
            mounts, choose_drives(
                        mounts, {.device = device_of, .is_folder = [this](const MountEntry& mount) {
                                     return is_folder(mount);
                                 }}));
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (!letters[i]) {
                continue;
            }
            const DeviceFacts& device = device_of(letters[i]->device_asked);
            LinuxDrive& drive = drives_[i].emplace();
            drive.mount = mounts[letters[i]->mount];
            drive.type = letters[i]->type;
            drive.label = device.label;
            drive.serial = serial_from_uuid(device.uuid);
            start_volume_query(drive, device);
            mask |= std::uint32_t{1} << i;
        }
        return mask;
    }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        LinuxDrive* drive = drive_for(root_path);
        if (drive == nullptr) {
            return drive_code::NO_ROOT_DIR;
        }
        // The kernel marks a removed mount point, but a folder may really be
        // named so: the volume's answer tells them apart.
        if (drive->mount.mount_point.ends_with(DELETED_MARK) && !answered(*drive)) {
            return drive_code::NO_ROOT_DIR;
        }
        return drive->type;
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        LinuxDrive* drive = drive_for(root_path);
        if (drive == nullptr || !answered(*drive)) {
            return 0;
        }
        const struct statvfs& status = drive->answer->status;
        copy_name(drive->label, volume_name, volume_name_size);
        copy_name(drive->mount.file_system, file_system_name, file_system_name_size);
        *serial = drive->serial;
        *max_component_length = static_cast<std::uint32_t>(status.f_namemax);
        *flags = file_system_flags(drive->mount.file_system, (status.f_flag & ST_RDONLY) != 0);
        return 1;
    }

  private:
    // mountinfo; failing that, /proc/mounts; failing that, the root alone, so
    // that the run never looks like a machine without drives.
    std::vector<MountEntry> read_mounts() const {
        if (const auto mountinfo = read_file(root_ + "/proc/self/mountinfo")) {
            return parse_mountinfo(*mountinfo);
        }
        if (const auto proc_mounts = read_file(root_ + "/proc/mounts")) {
            return parse_proc_mounts(*proc_mounts);
        }
        MountEntry root;
        root.mount_point = "/";
        root.device_known = false;
        return {root};
    }

    // Asked only of bind mounts of disks, to leave out bound single files.
    bool is_folder(const MountEntry& mount) {
        auto folder = std::make_shared<bool>(true);
        const std::size_t call =
            calls_->start(CHECK_LANE, [folder, path = root_ + mount.mount_point] {
                struct stat status {};
                *folder = ::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode);
            });
        // Unanswered in time, it stays a drive, and shows as not ready.
        return !calls_->wait(call) || *folder;
    }

    void start_volume_query(LinuxDrive& drive, const DeviceFacts& device) {
        const bool local =
            drive.type == drive_code::RAMDISK || is_on_block_device(drive.mount, device);
        drive.answer = std::make_shared<StatAnswer>();
        drive.call = calls_->start(
            local ? LOCAL_LANE : ++lanes_,
            [answer = drive.answer, stat = volume_stat_, path = root_ + drive.mount.mount_point] {
                answer->result = stat(path.c_str(), &answer->status);
            });
    }

    bool answered(const LinuxDrive& drive) {
        return calls_->wait(drive.call) && drive.answer->result == 0;
    }

    LinuxDrive* drive_for(const char16_t* root_path) {
        const char16_t letter = root_path[0];
        if (letter < u'A' || letter > u'Z' || !drives_[letter - u'A']) {
            return nullptr;
        }
        return &*drives_[letter - u'A'];
    }

    std::string root_;
    VolumeStat volume_stat_;
    std::chrono::milliseconds query_timeout_;
    std::optional<BoundedCalls> calls_;
    std::size_t lanes_ = LOCAL_LANE;
    std::array<std::optional<LinuxDrive>, 26> drives_;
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
