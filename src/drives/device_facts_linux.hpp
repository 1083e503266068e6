#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "drives/mount_table_linux.hpp"

namespace drivlet {

// What the system's own device records say of the device behind a mount.
struct DeviceFacts {
    // The kernel's name of the device (sda1, dm-3, mmcblk0p2); empty when no
    // device was found.
    std::string kernel_name;
    // The disk's removable flag, or an SD card, which the kernel never marks.
    bool removable = false;
    // The EFI system partition, by its partition type in udev's record.
    bool efi_system_partition = false;
    std::string label;
    std::string uuid;
};

// Finds devices in /sys, /dev/disk and /run/udev below a system root. A
// mount's source and mount point are never used as paths: a FUSE file system
// chooses its own source text, and a path into a hung file system would hang
// the run. The source is only matched, as a plain name, against the names
// those folders list.
class DeviceDirectory {
  public:
    explicit DeviceDirectory(std::string system_root) : root_(std::move(system_root)) {}

    DeviceFacts facts_for(const MountEntry& mount);

  private:
    std::optional<std::string> kernel_name(const MountEntry& mount);
    std::optional<std::string> named_by_source(const std::string& source);
    std::optional<std::string> device_number(const MountEntry& mount, const std::string& name);
    const std::string& link_name(const std::string& folder, const std::string& name);

    std::string root_;
    // Per folder of udev links, read on first use: the kernel name of the
    // device each link points at, and the link's own name.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> links_;
};

}  // namespace drivlet
