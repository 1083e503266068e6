// How a drive letter's DOS device target is read, and the type it stands for.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "drives/windows/dos_device_windows.hpp"

namespace drivlet {
namespace {

TEST(DosDevice, KindsAndTheTypesTheyStandFor) {
    struct Row {
        std::u16string target;
        DosDeviceKind kind;
        std::uint32_t type;
    };
    const std::vector<Row> rows = {
        {u"\\Device\\HarddiskVolume1", DosDeviceKind::LocalVolume, DRIVE_UNKNOWN},
        {u"\\Device\\HarddiskVolume27", DosDeviceKind::LocalVolume, DRIVE_UNKNOWN},
        {u"\\device\\harddiskvolume3", DosDeviceKind::LocalVolume, DRIVE_UNKNOWN},
        {u"\\Device\\HarddiskVolume", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\HarddiskVolume2\\folder", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\HarddiskVolumeShadowCopy4", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\Harddisk1", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\CdRom0", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\??\\C:\\Projects", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\LanmanRedirector\\;Z:0000000000034a1f\\nas\\media", DosDeviceKind::Redirector,
         DRIVE_REMOTE},
        {u"\\Device\\Mup\\;LanmanRedirector\\;Y:00000000000e1c2b\\srv\\x",
         DosDeviceKind::Redirector, DRIVE_REMOTE},
        {u"\\Device\\WebDavRedirector\\;W:0000000000012345\\host\\dav", DosDeviceKind::Redirector,
         DRIVE_REMOTE},
        {u"\\Device\\RdpDr\\;T:1\\tsclient\\C", DosDeviceKind::Redirector, DRIVE_REMOTE},
        {u"\\Device\\VBoxMiniRdr\\;E:\\vboxsvr\\shared", DosDeviceKind::Redirector, DRIVE_REMOTE},
        {u"\\??\\UNC\\server\\share", DosDeviceKind::Redirector, DRIVE_REMOTE},
        {u"\\DEVICE\\LANMANREDIRECTOR\\;Z:1\\a\\b", DosDeviceKind::Redirector, DRIVE_REMOTE},
        {u"\\Device\\LanmanRedirectorX", DosDeviceKind::Other, DRIVE_UNKNOWN},
        {u"\\Device\\Mup", DosDeviceKind::Other, DRIVE_UNKNOWN},
    };
    for (const Row& row : rows) {
        // Narrows each unit to a char to make a printable label for failures; every target here is
        // ASCII.
        const std::string shown(row.target.begin(), row.target.end());
        EXPECT_EQ(dos_device_kind(row.target), row.kind) << shown;
        EXPECT_EQ(type_without_asking(dos_device_kind(row.target)), row.type) << shown;
    }
}

}  // namespace
}  // namespace drivlet
