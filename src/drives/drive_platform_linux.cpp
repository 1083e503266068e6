// The Linux platform: mounted volumes as drives, read once and asked within one time bound.
#include "drives/drive_platform_linux.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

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

// Android gives every process its system's place in ANDROID_ROOT: a phone
// whose mounts do not show what it is is still known by it.
bool android_environment() {
    const char* android_root = std::getenv("ANDROID_ROOT");
    return android_root != nullptr && *android_root != '\0';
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

constexpr std::size_t LETTERS = 26;

// A folder check's answer for a mount point that is something else.
constexpr int NOT_A_FOLDER = 1;

// A folder check under way, for a bind mount of a disk.
struct FolderCheck {
    std::size_t mount = 0;
    std::size_t call = 0;
};

// Everything known of one lettered drive, gathered when the list is read.
struct LinuxDrive {
    MountEntry mount;
    std::uint32_t type = drive_code::UNKNOWN;
    std::string label;
    std::uint32_t serial = 0;
    std::size_t query = 0;  // its volume query among the bounded calls
};

// The mount points of the volumes that may hang, but "/": a path at or under
// one of them may hang too. A few questions scan the table; many build an
// index first, so that the cost grows with the table, not its square.
class HangingPlaces {
  public:
    explicit HangingPlaces(const std::vector<MountEntry>& mounts) : mounts_(mounts) {}

    bool holds(std::string_view path) {
        if (path.size() == 1) {
            return false;
        }
        if (++asked_ <= SCANS) {
            return std::any_of(mounts_.begin(), mounts_.end(), [path](const MountEntry& mount) {
                return !mount.is_root() && is_at_or_under(path, mount.mount_point) &&
                       may_hang(mount);
            });
        }
        if (asked_ == SCANS + 1) {
            for (const MountEntry& mount : mounts_) {
                if (!mount.is_root() && may_hang(mount)) {
                    points_.push_back(mount.mount_point);
                }
            }
            std::sort(points_.begin(), points_.end());
        }
        for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
            if (std::binary_search(points_.begin(), points_.end(), path.substr(0, end))) {
                return true;
            }
            if (end == std::string_view::npos) {
                return false;
            }
        }
    }

  private:
    static constexpr std::size_t SCANS = 32;

    const std::vector<MountEntry>& mounts_;
    std::size_t asked_ = 0;
    std::vector<std::string_view> points_;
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

    // Read top to bottom: the mounts, their file systems' device facts, the
    // choice, every bounded call started, the one wait for the folder checks,
    // the bound single files dropped, the letters. The later calls only
    // translate what was gathered here.
    std::uint32_t GetLogicalDrives() override {
        calls_.emplace(BoundedCalls::Clock::now() + query_timeout_);
        drives_ = {};
        const std::vector<MountEntry> mounts = read_mounts();
        const SystemLayout layout = read_layout(mounts, android_environment());
        const FileSystems file_systems = group_file_systems(mounts, layout);
        std::vector<DeviceFacts> devices;
        devices.reserve(file_systems.size());
        DeviceDirectory directory(root_);
        for (std::size_t k = 0; k < file_systems.size(); ++k) {
            const MountEntry& first = mounts[file_systems.of(k).front()];
            devices.push_back(directory.facts_for(first, names_device_by_source(first)));
        }
        std::vector<ChosenDrive> chosen =
            choose_drives(mounts, file_systems, std::move(devices), layout);

        HangingPlaces hanging(mounts);
        // More drives than letters: only the lettered ones are asked, once
        // the letters are known.
        const bool ask_all = chosen.size() <= LETTERS;
        std::vector<FolderCheck> checks;
        std::vector<std::size_t> queries(ask_all ? mounts.size() : 0);
        for (const ChosenDrive& drive : chosen) {
            for (const std::size_t mount : drive.at.mounts) {
                const bool beneath_hanging = hanging.holds(mounts[mount].mount_point);
                if (needs_folder_check(mounts[mount], drive.device)) {
                    checks.push_back(start_folder_check(mount, mounts[mount], beneath_hanging));
                }
                if (ask_all) {
                    queries[mount] = start_volume_query(mounts[mount], beneath_hanging);
                }
            }
        }
        std::vector<bool> single_file;
        if (!checks.empty()) {
            single_file.resize(mounts.size());
            for (const FolderCheck& check : checks) {
                // Unanswered in time, it stays a drive, and shows as not ready.
                const auto answer = calls_->wait(check.call);
                single_file[check.mount] = answer && answer->result == NOT_A_FOLDER;
            }
        }
        std::vector<ChosenDrive> drives = drop_bound_files(std::move(chosen), single_file);
        const DriveLetters letters = assign_letters(mounts, drives);

        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (!letters[i]) {
                continue;
            }
            ChosenDrive& chosen_drive = drives[*letters[i]];
            LinuxDrive& drive = drives_[i].emplace();
            drive.mount = mounts[chosen_drive.mount()];
            drive.type = chosen_drive.type();
            drive.label = std::move(chosen_drive.device.label);
            drive.serial = serial_from_uuid(chosen_drive.device.uuid);
            drive.query =
                ask_all ? queries[chosen_drive.mount()]
                        : start_volume_query(drive.mount, hanging.holds(drive.mount.mount_point));
            mask |= std::uint32_t{1} << i;
        }
        return mask;
    }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        LinuxDrive* drive = drive_for(root_path);
        if (drive == nullptr) {
            return drive_code::NO_ROOT_DIR;
        }
        if (drive->mount.marked_deleted) {
            return type_as_answered(drive->mount, drive->type, answered(*drive));
        }
        return drive->type;
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        LinuxDrive* drive = drive_for(root_path);
        const auto answer = drive == nullptr ? std::nullopt : calls_->wait(drive->query);
        if (!answer || answer->result != 0) {
            return 0;
        }
        const struct statvfs& status = answer->status;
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
    // A table without "/" (an empty one, in a plain chroot) gets it too.
    std::vector<MountEntry> read_mounts() const {
        std::vector<MountEntry> mounts;
        if (const auto mountinfo = read_file(root_ + "/proc/self/mountinfo")) {
            mounts = parse_mountinfo(*mountinfo);
        } else if (const auto proc_mounts = read_file(root_ + "/proc/mounts")) {
            mounts = parse_proc_mounts(*proc_mounts);
        }
        if (std::none_of(mounts.begin(), mounts.end(),
                         [](const MountEntry& mount) { return mount.is_root(); })) {
            MountEntry root;
            root.mount_point = "/";
            root.device_known = false;
            mounts.push_back(std::move(root));
        }
        return mounts;
    }

    // Whether a bind mount's mount point is a folder, to leave out bound
    // single files; the answer is read after the one wait.
    FolderCheck start_folder_check(std::size_t index, const MountEntry& mount,
                                   bool beneath_hanging) {
        const std::string path = root_ + mount.mount_point;
        // Made in line or in a helper process, with nothing allocated.
        const BoundedCalls::Call check = [&path] {
            CallAnswer answer;
            struct stat status {};
            answer.result =
                ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode) ? NOT_A_FOLDER : 0;
            return answer;
        };
        return {.mount = index,
                .call = beneath_hanging ? calls_->in_helper(check) : calls_->in_line(check)};
    }

    std::size_t start_volume_query(const MountEntry& mount, bool beneath_hanging) {
        const std::string path = root_ + mount.mount_point;
        const BoundedCalls::Call query = [this, &path] {
            CallAnswer answer;
            answer.result = volume_stat_(path.c_str(), &answer.status);
            return answer;
        };
        return may_hang(mount) || beneath_hanging ? calls_->in_helper(query)
                                                  : calls_->in_line(query);
    }

    bool answered(const LinuxDrive& drive) {
        const auto answer = calls_->wait(drive.query);
        return answer && answer->result == 0;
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
    std::array<std::optional<LinuxDrive>, LETTERS> drives_;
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
