// Serials from UUIDs, and the flags of each file system.
#include <gtest/gtest.h>

#include "drives/linux/volume_facts_linux.hpp"

namespace drivlet {
namespace {

TEST(VolumeFacts, SerialFromUuid) {
    const std::vector<std::pair<std::string, std::uint32_t>> rows = {
        {"ABCD-1234", 0xABCD1234},  // FAT: exactly Windows's serial
        {"0a1b-2c3d", 0x0A1B2C3D},
        {"01D2F3A4B5C6D7E8", 0xB5C6D7E8},                      // NTFS: the low 32 bits
        {"1b4e28ba-2fa1-11d2-883f-0016d3cca427", 0x1B4E28BA},  // others: the first 8 digits
        {"2023-05-17-10-21-33-00", 0x20230517},                // ISO 9660 dates
        {"", 0},
        {"not-a-uuid", 0},
        {"ABCD-12345", 0xABCD1234},
        {"XYZW-1234", 0},
    };
    for (const auto& [uuid, serial] : rows) {
        EXPECT_EQ(serial_from_uuid(uuid), serial) << uuid;
    }
}

TEST(VolumeFacts, FileSystemFlags) {
    const std::vector<std::tuple<std::string, bool, std::uint32_t>> rows = {
        {"ext4", false, 0x00000043},   {"ext4", true, 0x00080043},  {"vfat", false, 0x00000006},
        {"ntfs3", false, 0x00000047},  {"tmpfs", true, 0x00080043}, {"nfs4", false, 0x00000003},
        {"iso9660", true, 0x00080000}, {"something-new", false, 0},
    };
    for (const auto& [file_system, read_only, flags] : rows) {
        EXPECT_EQ(file_system_flags(file_system, read_only), flags) << file_system;
    }
}

}  // namespace
}  // namespace drivlet
