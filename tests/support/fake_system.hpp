// A small system laid out in a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace drivlet::testing {

// A block device as /sys, /dev/disk and /run/udev record it.
struct FakeDevice {
    std::string name;    // the kernel's name: sda1, dm-0, mmcblk0p2
    std::string number;  // major:minor
    std::string disk;    // the disk a partition belongs to; empty for a disk
    bool removable = false;
    std::string mmc_type;        // device/type of an MMC disk: "SD", "MMC"
    std::string partition_type;  // udev's ID_PART_ENTRY_TYPE
    std::string dm_name;         // a device-mapper device's name
    std::string label;           // escaped as udev does: its link's name, ID_FS_LABEL_ENC
    std::string uuid;
    std::string bus;               // udev's ID_BUS
    std::string fs_type = "ext4";  // udev's ID_FS_TYPE
    std::string backing_file;      // a loop device's file
    // udev keeps a record of the device (/run/udev/data/b<major>:<minor>) as
    // well as its links; an older system has the links alone.
    bool recorded = true;
};

inline constexpr const char* EFI_SYSTEM_PARTITION = "c12a7328-f81f-11d2-ba4b-00a0c93ec93b";

// A small system laid out in a temporary folder: the mount table, the
// devices, and a folder for every mount point, removed again at the end.
class FakeSystem {
  public:
    FakeSystem();
    ~FakeSystem();
    FakeSystem(const FakeSystem&) = delete;
    FakeSystem& operator=(const FakeSystem&) = delete;

    const std::filesystem::path& root() const { return root_; }

    void write(const std::string& path, const std::string& content);
    void link(const std::string& path, const std::string& target);
    // Of two devices with one label or UUID, the link names the first, as
    // udev keeps one link per name.
    void add(const FakeDevice& device);
    // The mount table, with a folder made for each mount point that has none.
    void mount_table(const std::string& mountinfo);

  private:
    std::filesystem::path root_;
};

}  // namespace drivlet::testing
