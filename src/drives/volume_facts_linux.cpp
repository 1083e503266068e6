/*
 * Turns facts about a Linux mount into the values a Windows volume query would give: a drive-type
 * code, a 32-bit serial taken from the file system's UUID, and name and attribute flags looked up
 * by file-system name. It also decodes udev's \xNN escapes in names. Each function depends only on
 * its arguments and the fixed tables here, and no state is shared between calls.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "drives/mounts_linux.hpp"

namespace drivlet {
namespace {

// The platform's drive-type codes.
constexpr std::uint32_t DRIVE_UNKNOWN = 0;
constexpr std::uint32_t DRIVE_REMOVABLE = 2;
constexpr std::uint32_t DRIVE_FIXED = 3;
constexpr std::uint32_t DRIVE_REMOTE = 4;
constexpr std::uint32_t DRIVE_CDROM = 5;
constexpr std::uint32_t DRIVE_RAMDISK = 6;

// Matched exactly against the mount's file-system type. A match makes the drive remote before any
// other rule is tried.
constexpr std::array<std::string_view, 20> NETWORK_FILE_SYSTEMS = {
    "9p",          "afs",
    "ceph",        "cifs",
    "coda",        "davfs",
    "fuse.rclone", "fuse.s3fs",
    "fuse.sshfs",  "fuse.curlftpfs",
    "glusterfs",   "fuse.glusterfs",
    "gfs2",        "lustre",
    "ncpfs",       "nfs",
    "nfs4",        "smb3",
    "smbfs",       "ocfs2",
};

// Consulted only once the source has turned out not to be a /dev/ path, so that a mount such as a
// ZFS dataset still counts as fixed.
constexpr std::array<std::string_view, 17> LOCAL_FILE_SYSTEMS = {
    "bcachefs", "btrfs", "exfat", "ext2",    "ext3", "ext4",     "f2fs", "fuseblk", "hfsplus",
    "jfs",      "ntfs",  "ntfs3", "overlay", "vfat", "reiserfs", "xfs",  "zfs",
};

constexpr std::uint32_t CASE_SENSITIVE = 0x00000001;
constexpr std::uint32_t CASE_PRESERVED = 0x00000002;
constexpr std::uint32_t UNICODE_NAMES = 0x00000004;
constexpr std::uint32_t SPARSE_FILES = 0x00000040;
constexpr std::uint32_t READ_ONLY_VOLUME = 0x00080000;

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

template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// server:/export as NFS names it, //server/share as SMB does.
bool names_remote_share(std::string_view source) {
    // A bare "//" names no server. For ":/", the text before it must be nonempty and contain no
    // '/'. So "host:/export" is a share, while "/mnt/a:/b" and ":/x" are not.
    if (source.starts_with("//")) {
        return source.size() > 2;
    }
    const std::size_t colon = source.find(":/");
    return colon != std::string_view::npos && colon > 0 &&
           source.substr(0, colon).find('/') == std::string_view::npos;
}

bool all_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

std::uint32_t parse_hex(std::string_view digits) {
    std::uint32_t value = 0;
    // Callers pass at most eight hex digits, which always fit in 32 bits. If nothing parses, value
    // stays 0.
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return value;
}

}  // namespace

// Rules are tried in order and the first match wins. For example, a removable /dev/sr0 holding
// iso9660 is a CD-ROM, not removable. A tmpfs mounted at / is a RAM disk, not fixed.
std::uint32_t drive_type_code(const MountEntry& mount, bool removable) {
    const std::string_view file_system = mount.file_system;
    const std::string_view source = mount.source;
    if (is_one_of(file_system, NETWORK_FILE_SYSTEMS) || names_remote_share(source)) {
        return DRIVE_REMOTE;
    }
    if (file_system == "iso9660" || file_system == "udf" || source.starts_with("/dev/sr")) {
        return DRIVE_CDROM;
    }
    if (file_system == "tmpfs" || file_system == "ramfs" || source.starts_with("/dev/ram") ||
        source.starts_with("/dev/zram")) {
        return DRIVE_RAMDISK;
    }
    const bool block_device = source.starts_with("/dev/");
    if (block_device && removable) {
        return DRIVE_REMOVABLE;
    }
    // Anything still unmatched counts as fixed if its source is a block device, its format is a
    // known local one, or it is mounted at /. Otherwise the type is unknown.
    if (block_device || is_one_of(file_system, LOCAL_FILE_SYSTEMS) || mount.mount_point == "/") {
        return DRIVE_FIXED;
    }
    return DRIVE_UNKNOWN;
}

std::uint32_t serial_from_uuid(std::string_view uuid) {
    // FAT prints its volume serial as XXXX-XXXX: exactly the number Windows shows.
    if (uuid.size() == 9 && uuid[4] == '-' && all_hex(uuid.substr(0, 4)) &&
        all_hex(uuid.substr(5))) {
        // For example, "1A2B-3C4D" gives 0x1A2B << 16 | 0x3C4D = 0x1A2B3C4D.
        return parse_hex(uuid.substr(0, 4)) << 16 | parse_hex(uuid.substr(5));
    }
    // NTFS has a 64-bit serial; Windows shows its low half.
    if (uuid.size() == 16 && all_hex(uuid)) {
        // For example, "0123456789ABCDEF" gives its last eight digits, 0x89ABCDEF.
        return parse_hex(uuid.substr(8));
    }
    // Any other UUID, such as ext4's "0a1b2c3d-...", gives its first eight digits once dashes are
    // dropped: 0x0A1B2C3D. Fewer than eight digits, or non-hex characters among them, give 0.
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
    // A file system missing from the table gets no flags, but a read-only mount still gets
    // READ_ONLY_VOLUME.
    const std::uint32_t flags = entry == FILE_SYSTEM_FLAGS.end() ? 0 : entry->flags;
    return read_only ? flags | READ_ONLY_VOLUME : flags;
}

std::string unescape_udev_name(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Only a complete escape with two hex digits is decoded. For example, "My\x20Disk" becomes
        // "My Disk", and the extra step of 3 plus the loop's ++ skips all four characters. A short
        // or malformed escape is copied as it stands.
        if (name.substr(i, 2) == "\\x" && i + 4 <= name.size() && all_hex(name.substr(i + 2, 2))) {
            text.push_back(static_cast<char>(parse_hex(name.substr(i + 2, 2))));
            i += 3;
        } else {
            text.push_back(name[i]);
        }
    }
    return text;
}

}  // namespace drivlet
