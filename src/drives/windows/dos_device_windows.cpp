// Which kind of device a drive letter names, told from its DOS device target alone.
#include "drives/windows/dos_device_windows.hpp"

#include <windows.h>

#include <algorithm>
#include <array>

namespace drivlet {
namespace {

// The devices through which Windows reaches shares: SMB, the multiple-UNC
// provider in front of all of them, WebDAV, Remote Desktop's drives, the
// VirtualBox shared folders, and a letter substituted for a UNC path.
constexpr std::array<std::u16string_view, 6> REDIRECTOR_DEVICES = {
    u"\\Device\\LanmanRedirector\\", u"\\Device\\Mup\\",
    u"\\Device\\WebDavRedirector\\", u"\\Device\\RdpDr\\",
    u"\\Device\\VBoxMiniRdr\\",      u"\\??\\UNC\\",
};

constexpr std::u16string_view LOCAL_VOLUME = u"\\Device\\HarddiskVolume";

// Object names compare without regard to case; these are ASCII.
char16_t folded(char16_t unit) {
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

bool starts_with(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char16_t a, char16_t b) { return folded(a) == folded(b); });
}

}  // namespace

DosDeviceKind dos_device_kind(std::u16string_view target) {
    for (const std::u16string_view device : REDIRECTOR_DEVICES) {
        if (starts_with(target, device)) {
            return DosDeviceKind::Redirector;
        }
    }
    if (starts_with(target, LOCAL_VOLUME)) {
        const std::u16string_view number = target.substr(LOCAL_VOLUME.size());
        if (!number.empty() && std::all_of(number.begin(), number.end(), [](char16_t unit) {
                return unit >= u'0' && unit <= u'9';
            })) {
            return DosDeviceKind::LocalVolume;
        }
    }
    return DosDeviceKind::Other;
}

std::uint32_t type_without_asking(DosDeviceKind kind) {
    return kind == DosDeviceKind::Redirector ? DRIVE_REMOTE : DRIVE_UNKNOWN;
}

}  // namespace drivlet
