// The device behind a mount, found and described from /sys, /dev/disk and /run/udev.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "drives/linux/mount_table_linux.hpp"

namespace drivlet {

// What the system's own device records say of the device behind a mount, as
// they say it: the rules decide what it means.
struct DeviceFacts {
    // The kernel's name of the device (sda1, dm-3, mmcblk0p2); empty when no
    // device was found.
    std::string kernel_name;
    // The disk's removable flag in sysfs.
    bool removable = false;
    // An MMC disk's device/type in sysfs: "SD", "MMC", "SDIO".
    std::string mmc_type;
    // The partition type in udev's record (ID_PART_ENTRY_TYPE), as written.
    std::string partition_type;
    // The bus the disk hangs on in udev's record (ID_BUS): "usb", "ata".
    std::string bus;
    // The file system's label and UUID: from udev's record of the device,
    // which names every device's own, or else from udev's links, which keep
    // one device per name.
    std::string label;
    std::string uuid;
    // The file a loop device shows, as it was named when it was set up.
    std::string backing_file;
};

// Undoes udev's \xNN escapes in /dev/disk/by-label names and in the
// record's encoded values.
std::string unescape_udev_name(std::string_view name);

// Finds devices in /sys, /dev/disk and /run/udev below a system root. A
// mount's source and mount point are never used as paths: a FUSE file system
// chooses its own source text, and a path into a hung file system would hang
// the run. The source is only matched, as a plain name, against the names
// those folders list.
class DeviceDirectory {
  public:
    explicit DeviceDirectory(std::string system_root) : root_(std::move(system_root)) {}

    // The facts of the device behind a mount; by_source allows finding it by
    // the source's name when its device number names none.
    DeviceFacts facts_for(const MountEntry& mount, bool by_source);

  private:
    using Index = std::unordered_map<std::string, std::string>;

    std::optional<std::string> kernel_name(const MountEntry& mount, bool by_source);
    std::optional<std::string> named_by_source(const std::string& source);
    const Index& links_by_name(const std::string& folder);
    // The label links and the UUID links, keyed by the device each names.
    const Index& labels_by_device();
    const Index& uuids_by_device();
    // One folder's links into `links`: keyed by link, or by the device each
    // names.
    void read_links(std::string_view folder, bool by_device, Index& links);
    const Index& device_mapper_names();

    std::string root_;
    // Read on first use, once a run, so that the cost grows with the mount
    // table and not with its product with these folders: per folder of udev
    // links, the device each link names (by link) and a link for each device
    // (by device); and the kernel name of each device-mapper name.
    std::unordered_map<std::string, Index> by_name_;
    std::optional<Index> labels_;
    std::optional<Index> uuids_;
    std::optional<Index> dm_names_;
};

}  // namespace drivlet
