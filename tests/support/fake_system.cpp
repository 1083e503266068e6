// A small system laid out in a temporary folder.
#include "support/fake_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "drives/linux/mount_table_linux.hpp"

namespace drivlet::testing {

namespace fs = std::filesystem;

namespace {

// Makes a folder and the folders above it beneath root, each name beneath the
// one before, so that a path longer than the kernel takes whole is made too.
void make_folders(const fs::path& root, const std::string& path) {
    // The walk holds a descriptor for the current folder and passes only one name to mkdirat and
    // openat, never a full path. If an open fails, folder becomes -1 and the loop stops.
    int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::istringstream names(path);
    std::string name;
    while (folder >= 0 && std::getline(names, name, '/')) {
        // A leading slash or a doubled slash yields an empty name, which is skipped.
        if (name.empty()) {
            continue;
        }
        ::mkdirat(folder, name.c_str(), 0755);
        // The next folder is opened relative to the current descriptor, so the parent is closed
        // only afterwards. mkdirat's result is not checked, so a folder that already exists is
        // simply opened.
        const int next = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    if (folder >= 0) {
        ::close(folder);
    }
}

}  // namespace

// mkdtemp rewrites the trailing XXXXXX in place, so afterwards pattern holds the new folder's
// path. If it fails, the constructor throws and no root is kept.
FakeSystem::FakeSystem() {
    std::string pattern = (fs::temp_directory_path() / "drivlet-root-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    root_ = pattern;
}

// The error_code overload keeps the destructor from throwing when removal fails.
FakeSystem::~FakeSystem() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Paths are relative to root. Parent folders are made first, and an existing file is replaced.
void FakeSystem::write(const std::string& path, const std::string& content) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path) << content;
}

// The target is stored as given, so a relative target resolves from the link's own folder.
void FakeSystem::link(const std::string& path, const std::string& target) {
    fs::create_directories((root_ / path).parent_path());
    fs::create_symlink(target, root_ / path);
}

// A partition's folder sits under its disk's folder. For example, name sda1 on disk sda gives
// sys/devices/block/sda/sda1. removable and device/type are always written at the disk level.
void FakeSystem::add(const FakeDevice& device) {
    const std::string disk_folder =
        "sys/devices/block/" + (device.disk.empty() ? device.name : device.disk);
    const std::string folder = device.disk.empty() ? disk_folder : disk_folder + "/" + device.name;
    write(folder + "/dev", device.number + "\n");
    write(disk_folder + "/removable", device.removable ? "1\n" : "0\n");
    if (!device.mmc_type.empty()) {
        write(disk_folder + "/device/type", device.mmc_type + "\n");
    }
    if (!device.dm_name.empty()) {
        write(folder + "/dm/name", device.dm_name + "\n");
    }
    // substr(4) drops "sys/". From sys/class/block, the target "../../devices/block/sda/sda1"
    // resolves to sys/devices/block/sda/sda1. The sys/dev/block/<major:minor> link resolves the
    // same way.
    link("sys/class/block/" + device.name, "../../" + folder.substr(4));
    link("sys/dev/block/" + device.number, "../../" + folder.substr(4));
    if (!device.backing_file.empty()) {
        write(folder + "/loop/backing_file", device.backing_file + "\n");
    }
    if (device.recorded) {
        // The record always carries the S: line and ID_FS_TYPE. The other keys appear only when
        // their field is not empty.
        std::string record = "S:disk/by-partuuid/x\nE:ID_FS_TYPE=" + device.fs_type + "\n";
        for (const auto& [key, value] :
             {std::pair{"ID_FS_LABEL_ENC", &device.label}, std::pair{"ID_FS_UUID", &device.uuid},
              std::pair{"ID_PART_ENTRY_TYPE", &device.partition_type},
              std::pair{"ID_BUS", &device.bus}}) {
            if (!value->empty()) {
                record += std::string("E:") + key + "=" + *value + "\n";
            }
        }
        write("run/udev/data/b" + device.number, record);
    }
    for (const auto& [folder_name, name] :
         {std::pair{"by-label/", &device.label}, std::pair{"by-uuid/", &device.uuid}}) {
        const fs::path at = root_ / "dev/disk" / (std::string(folder_name) + *name);
        // Empty names are skipped. An existing link is left alone, so the first device added keeps
        // a shared label or UUID. Its target leads from dev/disk/by-label to dev/<name>.
        if (!name->empty() && !fs::is_symlink(at)) {
            link("dev/disk/" + std::string(folder_name) + *name, "../../" + device.name);
        }
    }
}

void FakeSystem::mount_table(const std::string& mountinfo) {
    write("proc/self/mountinfo", mountinfo);
    // The mount points come from the same parser the code under test uses, so the folders match
    // what it will read.
    for (const MountEntry& mount : parse_mountinfo(mountinfo)) {
        make_folders(root_, mount.mount_point);
    }
}

}  // namespace drivlet::testing
