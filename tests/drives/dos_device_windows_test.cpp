// How a drive letter's DOS device target is read, and the type it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drives/dos_device_windows.hpp"
#include "drives/drive_type.hpp"

namespace drivlet {
namespace {

TEST(DosDevice, KindsAndTheTypesTheyStandFor) {
    struct Row {
        std::u16string target;
        DosDeviceKind kind;
        std::uint32_t type;
    };
    const std::vector<Row> rows = {
        {u"\\Device\\HarddiskVolume1", DosDeviceKind::LocalVolume, drive_code::UNKNOWN},
        {u"\\Device\\HarddiskVolume27", DosDeviceKind::LocalVolume, drive_code::UNKNOWN},
        {u"\\device\\harddiskvolume3", DosDeviceKind::LocalVolume, drive_code::UNKNOWN},
        {u"\\Device\\HarddiskVolume", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\HarddiskVolume2\\folder", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\HarddiskVolumeShadowCopy4", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\Harddisk1", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\CdRom0", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\??\\C:\\Projects", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\LanmanRedirector\\;Z:0000000000034a1f\\nas\\media", DosDeviceKind::Redirector,
         drive_code::REMOTE},
        {u"\\Device\\Mup\\;LanmanRedirector\\;Y:00000000000e1c2b\\srv\\x",
         DosDeviceKind::Redirector, drive_code::REMOTE},
        {u"\\Device\\WebDavRedirector\\;W:0000000000012345\\host\\dav", DosDeviceKind::Redirector,
         drive_code::REMOTE},
        {u"\\Device\\RdpDr\\;T:1\\tsclient\\C", DosDeviceKind::Redirector, drive_code::REMOTE},
        {u"\\Device\\VBoxMiniRdr\\;E:\\vboxsvr\\shared", DosDeviceKind::Redirector,
         drive_code::REMOTE},
        {u"\\??\\UNC\\server\\share", DosDeviceKind::Redirector, drive_code::REMOTE},
        {u"\\DEVICE\\LANMANREDIRECTOR\\;Z:1\\a\\b", DosDeviceKind::Redirector, drive_code::REMOTE},
        {u"\\Device\\LanmanRedirectorX", DosDeviceKind::Other, drive_code::UNKNOWN},
        {u"\\Device\\Mup", DosDeviceKind::Other, drive_code::UNKNOWN},
    };
    for (const Row& row : rows) {
        // Narrows each UTF-16 unit to one char so a failing row prints its target. This works here
        // because every target is ASCII.
        const std::string shown(row.target.begin(), row.target.end());
        EXPECT_EQ(dos_device_kind(row.target), row.kind) << shown;
        EXPECT_EQ(type_without_asking(dos_device_kind(row.target)), row.type) << shown;
    }
}

}  // namespace
}  // namespace drivlet
