#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "app/run.hpp"
#include "drives/mounts_linux.hpp"
#include "support/capture.hpp"

namespace drivlet {
namespace {

namespace fs = std::filesystem;

// A small system laid out in a temporary folder: the mount table, udev's
// label and UUID links, and the block devices' removable flags.
class FakeSystem : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "drivlet-root-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        write("proc/self/mountinfo",
              "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
              "this line is broken\n"
              "2 1 8:17 / /media/USB\\040Stick rw - vfat /dev/sdb1 rw\n"
              "3 1 0:50 / /net/share rw shared:4 - nfs4 server:/export rw\n"
              "4 1 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n"
              "5 1 0:23 / /proc rw - proc proc rw\n"
              "6 1 8:33 / /gone\\040(deleted) rw - ext4 /dev/sdc1 rw\n"
              "7 1 8:1 /home /home rw - ext4 /dev/sda1 rw\n"
              "8 1 0:30 / /run rw - tmpfs tmpfs rw\n");
        link("dev/disk/by-label/System", "../../sda1");
        link("dev/disk/by-label/Evil\\x1b[2J\\x0aStick", "../../sdb1");
        link("dev/disk/by-uuid/1b4e28ba-2fa1-11d2-883f-0016d3cca427", "../../sda1");
        link("dev/disk/by-uuid/ABCD-1234", "../../sdb1");
        write("sys/devices/sda/removable", "0\n");
        write("sys/devices/sdb/removable", "1\n");
        fs::create_directories(root_ / "sys/devices/sda/sda1");
        fs::create_directories(root_ / "sys/devices/sdb/sdb1");
        link("sys/class/block/sda1", "../../devices/sda/sda1");
        link("sys/class/block/sdb1", "../../devices/sdb/sdb1");
    }

    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& path, const std::string& content) {
        fs::create_directories((root_ / path).parent_path());
        std::ofstream(root_ / path) << content;
    }

    void link(const std::string& path, const std::string& target) {
        fs::create_directories((root_ / path).parent_path());
        fs::create_symlink(target, root_ / path);
    }

    // statvfs answers for these mount points; every other one fails.
    VolumeStat stat_for(std::map<std::string, unsigned long> read_only_by_point) {
        const std::string root = root_.string();
        return [root, read_only_by_point](const char* path, struct statvfs* status) {
            const std::string point = std::string(path).substr(root.size());
            const auto found = read_only_by_point.find(point);
            if (found == read_only_by_point.end()) {
                return -1;
            }
            *status = {};
            status->f_namemax = 255;
            status->f_flag = found->second;
            return 0;
        };
    }

    std::string run_on(DrivePlatform& platform, std::vector<std::string> arguments) {
        testing::CapturedOutput out;
        EXPECT_EQ(run_with(arguments, platform, out.stream), 0);
        return out.text();
    }

    fs::path root_;
};

TEST_F(FakeSystem, CompactTable) {
    const auto platform = make_mounts_platform(
        root_, stat_for({{"/", 0}, {"/media/USB Stick", 0}, {"/media/cdrom", ST_RDONLY}}));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING +
                  "C:\\    System               Fixed      ext4       1B4E:28BA \n"
                  "D:\\    <Not Ready>          Invalid    <Unknown>  <Unknown> \n"
                  "E:\\    Evil\uFFFD[2J\uFFFDStick       Removable  vfat       ABCD:1234 \n"
                  "F:\\    <No Label>           CD-ROM     iso9660    0000:0000 \n"
                  "G:\\    <Not Ready>          Network    <Unknown>  <Unknown> \n");
}

TEST_F(FakeSystem, VerboseFlagsComeFromTheFileSystemAndTheMount) {
    const auto platform =
        make_mounts_platform(root_, stat_for({{"/", 0}, {"/media/cdrom", ST_RDONLY}}));
    const std::string out = run_on(*platform, {"drivlet", "-v", "-nc"});
    EXPECT_NE(out.find("Drive: C:\\\n  Type: Fixed\n  Volume Label: System\n  File System: ext4\n"
                       "  Serial Number: 1B4E:28BA\n  Max Component Length: 255\n"
                       "  File System Flags: Case Sensitive, Case Preserved, Sparse Files\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  File System: iso9660\n  Serial Number: 0000:0000\n"
                       "  Max Component Length: 255\n  File System Flags: Read-Only Volume\n"),
              std::string::npos)
        << out;
}

TEST_F(FakeSystem, LabelsAndSerialsFollowDeviceLinks) {
    write("proc/self/mountinfo",
          "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "2 1 253:0 / /srv rw - xfs /dev/mapper/data rw\n"
          "3 1 0:40 / /tmp rw - tmpfs tmpfs rw\n");
    link("dev/mapper/data", "../dm-0");
    link("dev/disk/by-label/Data", "../../dm-0");
    link("dev/disk/by-uuid/0a1b2c3d-0000-4000-8000-000000000000", "../../dm-0");
    const auto platform =
        make_mounts_platform(root_, stat_for({{"/", 0}, {"/srv", 0}, {"/tmp", 0}}));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}),
              testing::TABLE_HEADING +
                  "C:\\    System               Fixed      ext4       1B4E:28BA \n"
                  "D:\\    Data                 Fixed      xfs        0A1B:2C3D \n"
                  "E:\\    <No Label>           RAM Disk   tmpfs      0000:0000 \n");
}

TEST_F(FakeSystem, NoMountTableMeansNoDrives) {
    fs::remove(root_ / "proc/self/mountinfo");
    const auto platform = make_mounts_platform(root_, stat_for({}));
    EXPECT_EQ(run_on(*platform, {"drivlet", "-nc"}), testing::TABLE_HEADING);
}

TEST_F(FakeSystem, AVolumeThatNeverAnswersCountsAsNotReady) {
    const VolumeStat answered = stat_for({{"/", 0}, {"/media/USB Stick", 0}, {"/media/cdrom", 0}});
    const std::string stuck = root_.string() + "/media/USB Stick";
    const VolumeStat hangs_on_usb = [answered, stuck](const char* path, struct statvfs* status) {
        if (path == stuck) {
            std::this_thread::sleep_for(std::chrono::hours(24));
        }
        return answered(path, status);
    };
    const auto platform = make_mounts_platform(root_, hangs_on_usb, std::chrono::milliseconds(100));
    const std::string out = run_on(*platform, {"drivlet", "-nc"});
    EXPECT_NE(out.find("E:\\    <Not Ready>          Removable  <Unknown>  <Unknown> \n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("F:\\    <No Label>           CD-ROM"), std::string::npos) << out;
}

TEST_F(FakeSystem, NamesAreCutToTheBufferWithoutSplittingAPair) {
    write("proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n");
    fs::remove(root_ / "dev/disk/by-label/System");
    std::string label;
    for (int i = 0; i < 60; ++i) {
        label += "\U0001F4BE";  // two UTF-16 units each
    }
    link("dev/disk/by-label/" + label, "../../sda1");
    const auto platform = make_mounts_platform(root_, stat_for({{"/", 0}}));
    char16_t volume_name[261] = {};
    char16_t file_system[261] = {};
    std::uint32_t serial = 0, length = 0, flags = 0;
    platform->GetLogicalDrives();
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", volume_name, 261, &serial, &length, &flags,
                                              file_system, 261),
              0);
    EXPECT_EQ(std::u16string(volume_name).size(), 120u);
    EXPECT_EQ(std::u16string(file_system), u"ext4");
    // A buffer of 4 units takes one pair and a NUL; the second pair would not fit whole.
    char16_t small[4] = {u'x', u'x', u'x', u'x'};
    ASSERT_NE(platform->GetVolumeInformationW(u"C:\\", small, 4, &serial, &length, &flags,
                                              file_system, 261),
              0);
    EXPECT_EQ(std::u16string(small), u"\U0001F4BE");
}

}  // namespace
}  // namespace drivlet
