// The device records: udev's name escapes, and attributes that are no files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "drives/linux/device_facts_linux.hpp"
#include "drives/linux/system_files_linux.hpp"
#include "support/fake_system.hpp"

namespace drivlet {
namespace {

// A \x followed by two hex digits becomes that byte, whether it is a space, a control byte or part
// of a UTF-8 sequence. A \x followed by non-hex digits, or by nothing, stays literal.
TEST(DeviceFacts, UnescapesUdevNames) {
    EXPECT_EQ(unescape_udev_name("My\\x20Disk"), "My Disk");
    EXPECT_EQ(unescape_udev_name("\\x1b[2J\\x0a"), "\x1b[2J\n");
    EXPECT_EQ(unescape_udev_name("caf\\xc3\\xa9"), "caf\u00E9");
    EXPECT_EQ(unescape_udev_name("bad\\xZZ\\x"), "bad\\xZZ\\x");
}

// read_attribute must return empty for the FIFO instead of blocking, and must stop reading
// /dev/zero after exactly ATTRIBUTE_LIMIT bytes. facts_for still finds the kernel name and label,
// reads removable as false and finds no partition type.
TEST(DeviceFacts, AttributesThatAreNoFilesNeitherHangNorFlood) {
    testing::FakeSystem system;
    system.add({.name = "sda1", .number = "8:1", .disk = "sda", .label = "Data"});
    const std::string disk = (system.root() / "sys/devices/block/sda").string();
    // A FIFO nobody writes to stands in the removable flag, and an endless
    // device in the udev record, which describes no file system: the links
    // still name the label.
    std::filesystem::remove(disk + "/removable");
    ASSERT_EQ(::mkfifo((disk + "/removable").c_str(), 0600), 0);
    std::filesystem::remove(system.root() / "run/udev/data/b8:1");
    system.link("run/udev/data/b8:1", "/dev/zero");
    EXPECT_EQ(read_attribute(disk + "/removable"), "");
    EXPECT_EQ(read_attribute((system.root() / "run/udev/data/b8:1").string())->size(),
              ATTRIBUTE_LIMIT);
    MountEntry mount{.mount_point = "/data",
                     .file_system = "ext4",
                     .source = "/dev/sda1",
                     .major = 8,
                     .minor = 1};
    DeviceDirectory directory(system.root().string());
    const DeviceFacts facts = directory.facts_for(mount, true);
    EXPECT_EQ(facts.kernel_name, "sda1");
    EXPECT_FALSE(facts.removable);
    EXPECT_EQ(facts.partition_type, "");
    EXPECT_EQ(facts.label, "Data");
}

// The tmpfs at 0:40 names /dev/sda4 as its source. With false the source is ignored and no label
// is found; with true the source leads to sda4's label.
TEST(DeviceFacts, TheSourceNamesADeviceOnlyWhenAllowed) {
    testing::FakeSystem system;
    system.add({.name = "sda4", .number = "8:4", .disk = "sda", .label = "Scratch"});
    const MountEntry tmp{.mount_point = "/tmp",
                         .file_system = "tmpfs",
                         .source = "/dev/sda4",
                         .major = 0,
                         .minor = 40};
    DeviceDirectory directory(system.root().string());
    EXPECT_EQ(directory.facts_for(tmp, false).label, "");
    EXPECT_EQ(directory.facts_for(tmp, true).label, "Scratch");
}

}  // namespace
}  // namespace drivlet
