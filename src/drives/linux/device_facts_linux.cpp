// The device behind a mount, found and described from /sys, /dev/disk and /run/udev.
#include "drives/linux/device_facts_linux.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drives/linux/system_files_linux.hpp"

namespace drivlet {
namespace {

// Cuts the text at its first newline, so an attribute file's "1\n" compares equal to "1"; text
// with no newline comes back whole.
std::string first_line(std::string text) {
    text.erase(std::find(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Keeps what follows the last slash, so a link target ending in ".../block/sda/sda1" gives "sda1";
// a path without a slash comes back unchanged.
std::string last_component(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name that can only name an entry of the folder it is looked up in.
bool is_plain_name(std::string_view name) {
    // Rejecting the empty name, ".", ".." and any slash keeps a name appended after "folder/"
    // inside that folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A folder that cannot be opened visits nothing, so the indexes built from it stay empty instead
// of failing; "." and ".." are never visited.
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

// The partition's own file wins over its disk's; nothing comes back only when neither can be read,
// and only the first line is kept.
std::optional<std::string> read_first_of(const std::string& block, std::string_view file) {
    // A partition keeps these on its disk, the folder above it.
    if (auto value = read_attribute(block + "/" + std::string(file))) {
        return first_line(std::move(*value));
    }
    if (auto value = read_attribute(block + "/../" + std::string(file))) {
        return first_line(std::move(*value));
    }
    return std::nullopt;
}

// A value of udev's record, the line E:KEY=value.
std::string udev_property(const std::string& record, std::string_view key) {
    // Walks the record line by line; the last line may lack a newline, which the min with size()
    // covers. The '=' check keeps a key from matching a longer key it begins: for "E:ID_BUS=usb"
    // and key ID_BUS the value starts after "E:ID_BUS=", giving "usb". A missing key and an empty
    // value both give an empty string.
    for (std::size_t start = 0; start < record.size();) {
        const std::size_t end = std::min(record.find('\n', start), record.size());
        const std::string_view line(record.data() + start, end - start);
        if (line.starts_with("E:") && line.substr(2).starts_with(key) &&
            line.substr(2 + key.size()).starts_with('=')) {
            return std::string(line.substr(3 + key.size()));
        }
        start = end + 1;
    }
    return {};
}

bool is_hex_digit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// Only a complete escape of two hex digits is decoded: "My\x20Disk" gives "My Disk", while "\x2"
// or "\xZZ" is copied as written. Two hex digits stay within 0 to 255, so the value fits a char.
std::string unescape_udev_name(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.substr(i, 2) == "\\x" && i + 4 <= name.size() && is_hex_digit(name[i + 2]) &&
            is_hex_digit(name[i + 3])) {
            unsigned value = 0;
            std::from_chars(name.data() + i + 2, name.data() + i + 4, value, 16);
            text.push_back(static_cast<char>(value));
            // Together with the loop's own step this moves past all four characters of the escape.
            i += 3;
        } else {
            text.push_back(name[i]);
        }
    }
    return text;
}

// The ZFS case returns before any device lookup. Without a kernel name the facts come back with
// every field empty. When udev's record names a file system, its label and UUID are final and the
// links are never read.
DeviceFacts DeviceDirectory::facts_for(const MountEntry& mount, bool by_source) {
    DeviceFacts facts;
    // A ZFS pool is its datasets' device, and its name their label.
    if (mount.file_system == "zfs") {
        facts.label = zfs_pool(mount);
        return facts;
    }
    const auto name = kernel_name(mount, by_source);
    if (!name) {
        return facts;
    }
    facts.kernel_name = *name;
    const std::string block = root_ + "/sys/class/block/" + *name;
    // A missing removable file compares unequal to "1" and counts as not removable.
    facts.removable = read_first_of(block, "removable") == "1";
    // The kernel never marks an SD card removable; its MMC type tells.
    if (name->starts_with("mmcblk")) {
        facts.mmc_type = read_first_of(block, "device/type").value_or("");
    }
    if (name->starts_with("loop")) {
        facts.backing_file = read_first_of(block, "loop/backing_file").value_or("");
    }
    // The mount's own number is preferred; otherwise the sysfs dev file, such as "8:1", names the
    // udev record b8:1.
    const auto number = mount.has_device_number() ? std::optional(mount.device_number())
                                                  : read_first_of(block, "dev");
    const auto record =
        number ? read_attribute(root_ + "/run/udev/data/b" + *number) : std::nullopt;
    if (record) {
        facts.partition_type = udev_property(*record, "ID_PART_ENTRY_TYPE");
        facts.bus = udev_property(*record, "ID_BUS");
        // udev describes every file system it found on the device.
        if (!udev_property(*record, "ID_FS_TYPE").empty()) {
            facts.label = unescape_udev_name(udev_property(*record, "ID_FS_LABEL_ENC"));
            facts.uuid = udev_property(*record, "ID_FS_UUID");
            return facts;
        }
    }
    // No record of the file system (an older udev, a system without one):
    // the links, where a second disk of one label has none.
    const Index& labels = labels_by_device();
    if (const auto label = labels.find(*name); label != labels.end()) {
        facts.label = unescape_udev_name(label->second);
    }
    const Index& uuids = uuids_by_device();
    if (const auto uuid = uuids.find(*name); uuid != uuids.end()) {
        facts.uuid = uuid->second;
    }
    return facts;
}

// The link target's last component is the kernel name. When the link cannot be read, the source is
// tried only if by_source allows it.
std::optional<std::string> DeviceDirectory::kernel_name(const MountEntry& mount, bool by_source) {
    // The kernel's own link from a device number to its device.
    if (mount.has_device_number()) {
        if (const auto target = read_link(root_ + "/sys/dev/block/" + mount.device_number())) {
            return last_component(*target);
        }
    }
    // An anonymous number (btrfs, or no numbers at all): the source's name.
    return by_source ? named_by_source(mount.source) : std::nullopt;
}

// Only three source forms are matched, and any other source finds nothing. For example,
// "/dev/disk/by-uuid/abcd" gives folder "by-uuid" and name "abcd", while a deeper path leaves a
// slash in the name and is refused.
std::optional<std::string> DeviceDirectory::named_by_source(const std::string& source) {
    constexpr std::string_view MAPPER = "/dev/mapper/";
    constexpr std::string_view DISK_LINKS = "/dev/disk/";
    constexpr std::string_view DEVICES = "/dev/";
    const auto found_in = [](const Index& index, const std::string& name) {
        const auto found = index.find(name);
        return found == index.end() ? std::nullopt : std::optional(found->second);
    };
    if (source.starts_with(MAPPER)) {
        const std::string name = source.substr(MAPPER.size());
        return is_plain_name(name) ? found_in(device_mapper_names(), name) : std::nullopt;
    }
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
        return found_in(links_by_name("/dev/disk/" + folder), name);
    }
    if (source.starts_with(DEVICES)) {
        const std::string name = source.substr(DEVICES.size());
        struct stat status {};
        if (is_plain_name(name) &&
            ::lstat((root_ + "/sys/class/block/" + name).c_str(), &status) == 0) {
            return name;
        }
    }
    return std::nullopt;
}

const DeviceDirectory::Index& DeviceDirectory::links_by_name(const std::string& folder) {
    // try_emplace inserts an empty index only once per folder, so a folder is read at most once,
    // even when it turns out empty.
    const auto [found, unread] = by_name_.try_emplace(folder);
    if (unread) {
        read_links(folder, false, found->second);
    }
    return found->second;
}

const DeviceDirectory::Index& DeviceDirectory::labels_by_device() {
    if (!labels_) {
        // The index is created before it is read, so an empty folder is cached too and not read
        // again.
        read_links("/dev/disk/by-label", true, labels_.emplace());
    }
    return *labels_;
}

const DeviceDirectory::Index& DeviceDirectory::uuids_by_device() {
    if (!uuids_) {
        read_links("/dev/disk/by-uuid", true, uuids_.emplace());
    }
    return *uuids_;
}

// folder begins with a slash and is appended to the root. emplace keeps the first entry for a key,
// so when two links name one device, the one readdir lists first is kept.
void DeviceDirectory::read_links(std::string_view folder, bool by_device, Index& links) {
    std::string path = root_;
    path += folder;
    for_each_entry(path, [&](const std::string& entry) {
        if (const auto target = read_link(path + "/" + entry)) {
            std::string device = last_component(*target);
            if (by_device) {
                links.emplace(std::move(device), entry);
            } else {
                links.emplace(entry, std::move(device));
            }
        }
    });
}

const DeviceDirectory::Index& DeviceDirectory::device_mapper_names() {
    if (!dm_names_) {
        dm_names_.emplace();
        // Each dm-N entry's dm/name file maps that name back to dm-N. Entries whose name cannot be
        // read are left out.
        for_each_entry(root_ + "/sys/class/block", [&](const std::string& entry) {
            if (entry.starts_with("dm-")) {
                if (auto name = read_first_of(root_ + "/sys/class/block/" + entry, "dm/name")) {
                    dm_names_->emplace(std::move(*name), entry);
                }
            }
        });
    }
    return *dm_names_;
}

}  // namespace drivlet
