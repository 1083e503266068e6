// Which kind of device a drive letter names, told from its DOS device target alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace drivlet {

// What a drive letter's DOS device target says about the drive, read without
// asking the drive itself.
enum class DosDeviceKind : std::uint8_t {
    LocalVolume,  // a volume of a local disk: its queries do not wait on a network
    Redirector,   // a share mapped through a network redirector
    Other,
};

DosDeviceKind dos_device_kind(std::u16string_view target);

// The drive-type code a drive is shown with when its own answer is missing.
std::uint32_t type_without_asking(DosDeviceKind kind);

}  // namespace drivlet
