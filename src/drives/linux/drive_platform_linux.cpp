// The Linux drive platform: the mounted volumes below a system root, as drives.
#include "drives/linux/drive_platform_linux.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "drives/drive_type.hpp"
#include "drives/linux/bounded_calls_linux.hpp"
#include "drives/linux/device_facts_linux.hpp"
#include "drives/linux/drive_plan_linux.hpp"
#include "drives/linux/mount_names_linux.hpp"
#include "drives/linux/mount_rules_linux.hpp"
#include "drives/linux/path_status_linux.hpp"
#include "drives/linux/system_files_linux.hpp"
#include "drives/linux/volume_facts_linux.hpp"
#include "style/text/unicode.hpp"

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

// A folder check's answer for a mount point that is something else.
constexpr int NOT_A_FOLDER = 1;

// Whether this process is the first of its PID namespace (a container's
// entry point, `unshare -pf`). The kernel ends such a process only once every
// other process of its namespace has ended, so a helper that a FUSE server
// keeps in the kernel past SIGKILL would hold up the run's end, and its
// pipeline, until the server answered.
bool first_of_its_namespace() {
    return ::getpid() == 1;
}

// The mount table and what the whole of it says of the system. The text
// holds what the mounts' options view, in a place of its own that moving the
// table leaves where it is.
struct MountTable {
    std::unique_ptr<const std::string> text;
    std::vector<MountEntry> mounts;
    SystemLayout layout;
};

// Everything known of one lettered drive, gathered when the list is read.
struct LinuxDrive {
    std::string file_system;
    DriveType kind = DriveType::Unknown;
    DriveType kind_when_unanswered = DriveType::Unknown;
    std::string label;
    std::uint32_t serial = 0;
    std::size_t query = 0;  // its volume query among the bounded calls
};

class MountsPlatform final : public DrivePlatform {
  public:
    MountsPlatform(std::filesystem::path system_root, VolumeStat volume_stat,
                   std::chrono::milliseconds budget)
        : root_(system_root.string()), volume_stat_(std::move(volume_stat)), budget_(budget) {
        if (root_.ends_with('/')) {
            root_.pop_back();
        }
    }

    // The whole choice, in its steps; the later calls only translate what
    // was gathered here.
    std::uint32_t GetLogicalDrives() override {
        calls_.emplace(BoundedCalls::Clock::now() + budget_);
        const MountTable table = read_mount_table();
        const FileSystems file_systems = group_file_systems(table.mounts, table.layout);
        std::vector<FileSystemFacts> facts = gather_facts(table, file_systems);
        const DrivePlan plan = plan_drives(table.mounts, table.layout, file_systems, facts);
        start_calls(table.mounts, plan);
        const DriveLetters letters = letter_drives(table.mounts, plan, single_files(plan));
        std::uint32_t mask = 0;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            drives_[i].reset();
            if (letters[i]) {
                const PlannedDrive& chosen = plan.drives[letters[i]->drive];
                const Standing& at = chosen.at[letters[i]->standing];
                FileSystemFacts& known = facts[chosen.file_system];
                DeviceFacts& device = known.device;
                drives_[i] = LinuxDrive{.file_system = known.file_system.empty()
                                                           ? table.mounts[at.mount].file_system
                                                           : known.file_system,
                                        .kind = chosen.kind,
                                        .kind_when_unanswered = chosen.kind_when_unanswered,
                                        .label = std::move(device.label),
                                        .serial = serial_from_uuid(device.uuid),
                                        .query = at.volume_query};
                mask |= std::uint32_t{1} << i;
            }
        }
        return mask;
    }

    std::uint32_t GetDriveTypeW(const char16_t* root_path) override {
        const LinuxDrive* drive = drive_for(root_path);
        if (drive == nullptr) {
            return to_code(DriveType::Invalid);
        }
        if (drive->kind_when_unanswered == drive->kind) {
            return to_code(drive->kind);
        }
        const auto answer = calls_->wait(drive->query);
        return to_code(answer && answer->result == 0 ? drive->kind : drive->kind_when_unanswered);
    }

    int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                              std::uint32_t volume_name_size, std::uint32_t* serial,
                              std::uint32_t* max_component_length, std::uint32_t* flags,
                              char16_t* file_system_name,
                              std::uint32_t file_system_name_size) override {
        const LinuxDrive* drive = drive_for(root_path);
        const auto answer = drive == nullptr ? std::nullopt : calls_->wait(drive->query);
        if (!answer || answer->result != 0) {
            return 0;
        }
        const struct statvfs& status = answer->status;
        copy_name(drive->label, volume_name, volume_name_size);
        copy_name(drive->file_system, file_system_name, file_system_name_size);
        *serial = drive->serial;
        *max_component_length = static_cast<std::uint32_t>(status.f_namemax);
        *flags = file_system_flags(drive->file_system, (status.f_flag & ST_RDONLY) != 0);
        return 1;
    }

  private:
    // mountinfo; failing that, /proc/mounts; failing that, the root alone, so
    // that the run never looks like a machine without drives.
    // A table without "/" (an empty one, in a plain chroot) gets it too.
    MountTable read_mount_table() const {
        MountTable table;
        if (auto mountinfo = read_file(root_ + "/proc/self/mountinfo")) {
            table.text = std::make_unique<const std::string>(std::move(*mountinfo));
            table.mounts = parse_mountinfo(*table.text);
        } else if (auto proc_mounts = read_file(root_ + "/proc/mounts")) {
            table.text = std::make_unique<const std::string>(std::move(*proc_mounts));
            table.mounts = parse_proc_mounts(*table.text);
        }
        if (std::none_of(table.mounts.begin(), table.mounts.end(),
                         [](const MountEntry& mount) { return mount.is_root(); })) {
            MountEntry root;
            root.mount_point = "/";
            root.device_known = false;
            table.mounts.push_back(std::move(root));
        }
        table.layout = read_layout(table.mounts, android_environment());
        return table;
    }

    // The facts of each file system that may be a drive or holds a layer
    // of the root, found through the system's device records, once: a
    // card's own under Android's view of it, and the boot medium that holds
    // a root layer's image.
    std::vector<FileSystemFacts> gather_facts(const MountTable& table,
                                              const FileSystems& file_systems) const {
        const std::vector<MountEntry>& mounts = table.mounts;
        std::vector<FileSystemFacts> facts(file_systems.size());
        std::vector<bool> gathered(file_systems.size());
        DeviceDirectory directory(root_);
        const auto gather = [&](std::size_t k, std::size_t at) {
            const MountEntry& shown = mounts[at];
            const auto card = android_card_volume(mounts, shown, table.layout);
            const MountEntry& own = card ? mounts[*card] : shown;
            facts[k].device = directory.facts_for(own, names_device_by_source(own));
            if (card) {
                facts[k].file_system = own.file_system;
            }
            // Android keeps no udev records; its volume daemon names a card's
            // view by the volume's UUID, which is what udev would say.
            if (facts[k].device.uuid.empty() && is_android_card(shown, table.layout)) {
                facts[k].device.uuid = last_name(shown.mount_point);
            }
            gathered[k] = true;
        };
        for (std::size_t k = 0; k < file_systems.size(); ++k) {
            const auto standing = file_systems.may_stand_at(k);
            if (!standing.empty()) {
                gather(k, standing.front());
            } else if (file_systems.is_root_layer(k)) {
                gather(k, file_systems.of(k).front());
            }
        }
        for (const std::size_t k : file_systems.root_layers) {
            const std::string& image = facts[k].device.backing_file;
            if (image.empty()) {
                continue;
            }
            if (const auto medium = file_system_holding(mounts, file_systems, image)) {
                facts[*medium].boot_medium = true;
                if (!gathered[*medium]) {
                    gather(*medium, file_systems.of(*medium).front());
                }
            }
        }
        return facts;
    }

    // Every call of the plan, numbered as the plan numbers them, started
    // at once. The first process of a PID namespace makes no call that may
    // outlast SIGKILL: it answers as failed, so a folder check leaves its
    // mount standing and a drive shows not ready.
    void start_calls(const std::vector<MountEntry>& mounts, const DrivePlan& plan) {
        for (const PlannedCall& call : plan.calls) {
            std::string path = root_ + mounts[call.mount].mount_point;
            if (call.outlasts_kill && first_of_its_namespace()) {
                calls_->add([] { return CallAnswer{}; }, std::nullopt);
            } else if (call.kind == CallKind::FOLDER_CHECK) {
                calls_->add(
                    [path = std::move(path)] {
                        CallAnswer answer;
                        struct stat status {};
                        answer.result =
                            file_status(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)
                                ? NOT_A_FOLDER
                                : 0;
                        return answer;
                    },
                    call.beneath);
            } else {
                calls_->add(
                    [this, path = std::move(path)] {
                        CallAnswer answer;
                        answer.result = volume_stat_(path.c_str(), &answer.status);
                        return answer;
                    },
                    call.beneath);
            }
        }
        calls_->start();
    }

    // What the folder checks answered, by call: the one wait that letters
    // need. A check unanswered in time leaves its mount standing, shown as
    // not ready.
    std::vector<bool> single_files(const DrivePlan& plan) {
        std::vector<bool> single_file(plan.calls.size());
        for (std::size_t c = 0; c < plan.calls.size(); ++c) {
            if (plan.calls[c].kind == CallKind::FOLDER_CHECK) {
                const auto answer = calls_->wait(c);
                single_file[c] = answer && answer->result == NOT_A_FOLDER;
            }
        }
        return single_file;
    }

    const LinuxDrive* drive_for(const char16_t* root_path) const {
        const char16_t letter = root_path[0];
        if (letter < u'A' || letter > u'Z' || !drives_[letter - u'A']) {
            return nullptr;
        }
        return &*drives_[letter - u'A'];
    }

    std::string root_;
    VolumeStat volume_stat_;
    std::chrono::milliseconds budget_;
    std::optional<BoundedCalls> calls_;
    std::array<std::optional<LinuxDrive>, 26> drives_;
};

}  // namespace

std::unique_ptr<DrivePlatform> make_mounts_platform(std::filesystem::path system_root,
                                                    VolumeStat volume_stat,
                                                    std::chrono::milliseconds budget) {
    return std::make_unique<MountsPlatform>(std::move(system_root), std::move(volume_stat), budget);
}

std::unique_ptr<DrivePlatform> make_system_platform() {
    return make_mounts_platform("/");
}

}  // namespace drivlet
