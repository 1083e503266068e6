/*
 * Gathers what the system's device records say of the device behind a mount, below a given root.
 * facts_for first finds the kernel's device name, from the /sys/dev/block link for the mount's
 * numbers or by matching the source against listed names, then reads the removable flag, the udev
 * record's partition type, and the label and uuid from the /dev/disk link folders. Each link
 * folder is read once per DeviceDirectory and kept as a map from device name to link name.
 */
#include "drives/device_facts_linux.hpp"

#include <algorithm>
#include <cctype>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drives/system_files_linux.hpp"
#include "drives/volume_facts_linux.hpp"

namespace drivlet {
namespace {

// The partition type that marks an EFI system partition.
constexpr std::string_view EFI_SYSTEM_PARTITION_TYPE = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

// Keeps the text before the first newline: "1\n" gives "1", and text without a newline comes back
// whole.
std::string first_line(std::string text) {
    text.erase(std::find(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// major:minor, as /sys/dev/block and /run/udev/data name devices.
std::string number_text(const MountEntry& mount) {
    return std::to_string(mount.major) + ":" + std::to_string(mount.minor);
}

// "../../devices/pci0/block/sda/sda1" gives "sda1"; a path without a slash comes back whole.
std::string last_component(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that can only name an entry of the folder it is looked up in.
bool is_plain_name(std::string_view name) {
    // Rejects empty, ".", ".." and anything holding a slash, so a looked-up name cannot climb out
    // of or reach below its folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A folder that cannot be opened visits nothing; "." and ".." are never passed to visit.
template <typename Visit>
void for_each_entry(const std::string& folder, Visit visit) {
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            visit(std::string(name));
        }
    }
    ::closedir(directory);
}

std::optional<std::string> read_first_of(const std::string& block, std::string_view file) {
    // A partition keeps these on its disk, the folder above it.
    if (auto value = read_file(block + "/" + std::string(file))) {
        return first_line(std::move(*value));
    }
    if (auto value = read_file(block + "/../" + std::string(file))) {
        return first_line(std::move(*value));
    }
    return std::nullopt;
}

// Only the first E:ID_PART_ENTRY_TYPE= line counts, compared in lower case; a last line without a
// newline is still read, since its end is clamped to the record's size.
bool names_efi_system_partition(const std::string& udev_record) {
    constexpr std::string_view KEY = "E:ID_PART_ENTRY_TYPE=";
    for (std::size_t start = 0; start < udev_record.size();) {
        const std::size_t end = std::min(udev_record.find('\n', start), udev_record.size());
        const std::string_view line(udev_record.data() + start, end - start);
        if (line.starts_with(KEY)) {
            std::string value(line.substr(KEY.size()));
            std::transform(value.begin(), value.end(), value.begin(), [](char c) {
                return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            });
            return value == EFI_SYSTEM_PARTITION_TYPE;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

DeviceFacts DeviceDirectory::facts_for(const MountEntry& mount) {
    DeviceFacts facts;
    // A ZFS pool is its datasets' device, and its name their label.
    if (mount.file_system == "zfs") {
        // A source "tank/home" gives the label "tank"; a source without a slash is used whole.
        facts.label = mount.source.substr(0, mount.source.find('/'));
        return facts;
    }
    const auto name = kernel_name(mount);
    if (!name) {
        return facts;
    }
    facts.kernel_name = *name;
    const std::string block = root_ + "/sys/class/block/" + *name;
    facts.removable = read_first_of(block, "removable") == "1" ||
                      (name->starts_with("mmcblk") && read_first_of(block, "device/type") == "SD");
    // The udev record is named "b" and major:minor, for example b8:1.
    if (const auto number = device_number(mount, block)) {
        const auto record = read_file(root_ + "/run/udev/data/b" + *number);
        facts.efi_system_partition = record && names_efi_system_partition(*record);
    }
    // Both stay empty when no link in the folder points at the device.
    facts.label = unescape_udev_name(link_name("/dev/disk/by-label", *name));
    facts.uuid = link_name("/dev/disk/by-uuid", *name);
    return facts;
}

std::optional<std::string> DeviceDirectory::kernel_name(const MountEntry& mount) {
    // The kernel's own link from a device number to its device.
    if (mount.has_device_number()) {
        if (const auto target = read_link(root_ + "/sys/dev/block/" + number_text(mount))) {
            return last_component(*target);
        }
    }
    // An anonymous number (btrfs, or no numbers at all): the source's name.
    return named_by_source(mount.source);
}

std::optional<std::string> DeviceDirectory::named_by_source(const std::string& source) {
    constexpr std::string_view MAPPER = "/dev/mapper/";
    constexpr std::string_view DISK_LINKS = "/dev/disk/";
    constexpr std::string_view DEVICES = "/dev/";
    // The first dm-N entry whose dm/name equals the mapper name wins; none gives nothing.
    if (source.starts_with(MAPPER)) {
        const std::string name = source.substr(MAPPER.size());
        std::optional<std::string> found;
        if (is_plain_name(name)) {
            for_each_entry(root_ + "/sys/class/block", [&](const std::string& entry) {
                if (!found && entry.starts_with("dm-") &&
                    read_first_of(root_ + "/sys/class/block/" + entry, "dm/name") == name) {
                    found = entry;
                }
            });
        }
        return found;
    }
    // A source such as /dev/disk/by-uuid/NAME: the folder must start with "by-" and both parts
    // must be plain names.
    if (source.starts_with(DISK_LINKS)) {
        const std::string rest = source.substr(DISK_LINKS.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string::npos) {
            return std::nullopt;
        }
        const std::string folder = rest.substr(0, slash);
        const std::string name = rest.substr(slash + 1);
        if (!folder.starts_with("by-") || !is_plain_name(folder) || !is_plain_name(name)) {
            return std::nullopt;
        }
        // Only a name that the folder lists is followed, and only one step.
        bool listed = false;
        for_each_entry(root_ + "/dev/disk/" + folder,
                       [&](const std::string& entry) { listed = listed || entry == name; });
        const auto target =
            listed ? read_link(root_ + "/dev/disk/" + folder + "/" + name) : std::nullopt;
        return target ? std::optional(last_component(*target)) : std::nullopt;
    }
    if (source.starts_with(DEVICES)) {
        const std::string name = source.substr(DEVICES.size());
        struct stat status {};
        // lstat checks that the name exists under /sys/class/block without following it.
        if (is_plain_name(name) &&
            ::lstat((root_ + "/sys/class/block/" + name).c_str(), &status) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

// Without numbers in the mount, the block folder's own "dev" file gives them, or its disk's.
std::optional<std::string> DeviceDirectory::device_number(const MountEntry& mount,
                                                          const std::string& block) {
    if (mount.has_device_number()) {
        return number_text(mount);
    }
    return read_first_of(block, "dev");
}

const std::string& DeviceDirectory::link_name(const std::string& folder, const std::string& name) {
    // try_emplace tells whether this folder was asked before; on its first use every link in it is
    // read into the map.
    const auto [read, unread] = links_.try_emplace(folder);
    auto& links = read->second;
    if (unread) {
        for_each_entry(root_ + folder, [&](const std::string& entry) {
            if (const auto target = read_link(root_ + folder + "/" + entry)) {
                // emplace keeps the first link read for a device, so when several links point at
                // one device, a later one does not replace it.
                links.emplace(last_component(*target), entry);
            }
        });
    }
    // A static empty string, so that the returned reference stays valid when no link names the
    // device.
    static const std::string none;
    const auto found = links.find(name);
    return found == links.end() ? none : found->second;
}

}  // namespace drivlet
