// A volume's serial from its UUID, and the flags its file system can vouch for.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "drives/linux/volume_facts_linux.hpp"

#include "drives/drive_record.hpp"

namespace drivlet {
namespace {

using fs_flag::CASE_PRESERVED;
using fs_flag::CASE_SENSITIVE;
using fs_flag::READ_ONLY_VOLUME;
using fs_flag::SPARSE_FILES;
using fs_flag::UNICODE_NAMES;

struct FileSystemFlags {
    std::string_view file_system;
    std::uint32_t flags;
};

// Only what these file systems do on Linux, whatever the mount: names kept
// byte for byte and in their case, Unicode where the format stores names as
// UTF-16, and holes where files can have them. Anything not listed gets none.
constexpr std::uint32_t POSIX_NAMES = CASE_SENSITIVE | CASE_PRESERVED;
constexpr std::array<FileSystemFlags, 17> FILE_SYSTEM_FLAGS = {{
    {"btrfs", POSIX_NAMES | SPARSE_FILES},
    {"exfat", CASE_PRESERVED | UNICODE_NAMES},
    {"ext2", POSIX_NAMES | SPARSE_FILES},
    {"ext3", POSIX_NAMES | SPARSE_FILES},
    {"ext4", POSIX_NAMES | SPARSE_FILES},
    {"f2fs", POSIX_NAMES | SPARSE_FILES},
    {"nfs", POSIX_NAMES},
    {"nfs4", POSIX_NAMES},
    {"ntfs", POSIX_NAMES | UNICODE_NAMES | SPARSE_FILES},
    {"ntfs3", POSIX_NAMES | UNICODE_NAMES | SPARSE_FILES},
    {"overlay", POSIX_NAMES},
    {"ramfs", POSIX_NAMES},
    {"tmpfs", POSIX_NAMES | SPARSE_FILES},
    {"udf", POSIX_NAMES | UNICODE_NAMES},
    {"vfat", CASE_PRESERVED | UNICODE_NAMES},
    {"xfs", POSIX_NAMES | SPARSE_FILES},
    {"zfs", POSIX_NAMES | SPARSE_FILES},
}};

bool all_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::uint32_t parse_hex(std::string_view digits) {
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

}  // namespace

std::uint32_t serial_from_uuid(std::string_view uuid) {
    // FAT prints its volume serial as XXXX-XXXX: exactly the number Windows shows.
    if (uuid.size() == 9 && uuid[4] == '-' && all_hex(uuid.substr(0, 4)) &&
        all_hex(uuid.substr(5))) {
        return parse_hex(uuid.substr(0, 4)) << 16 | parse_hex(uuid.substr(5));
    }
    // NTFS has a 64-bit serial; Windows shows its low half.
    if (uuid.size() == 16 && all_hex(uuid)) {
        return parse_hex(uuid.substr(8));
    }
    std::string digits;
    for (const char c : uuid) {
        if (c != '-') {
            digits.push_back(c);
        }
    }
    return digits.size() >= 8 && all_hex(digits.substr(0, 8)) ? parse_hex(digits.substr(0, 8)) : 0;
}

std::uint32_t file_system_flags(std::string_view file_system, bool read_only) {
    const auto entry = std::find_if(
        FILE_SYSTEM_FLAGS.begin(), FILE_SYSTEM_FLAGS.end(),
        [file_system](const FileSystemFlags& row) { return row.file_system == file_system; });
    const std::uint32_t flags = entry == FILE_SYSTEM_FLAGS.end() ? 0 : entry->flags;
    return read_only ? flags | READ_ONLY_VOLUME : flags;
}

}  // namespace drivlet
