// Arbitrary bytes as /proc/self/mountinfo: the parser must never fail, and
// whatever it reads must survive being written back in the kernel's escapes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drives/mount_rules_linux.hpp"

namespace {

// The kernel's escapes for mountinfo fields: space, tab, newline, backslash.
std::string escape(const std::string& text) {
    std::string field;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            const auto byte = static_cast<unsigned char>(c);
            field += '\\';
            field += static_cast<char>('0' + (byte >> 6));
            field += static_cast<char>('0' + ((byte >> 3) & 7));
            field += static_cast<char>('0' + (byte & 7));
        } else {
            field += c;
        }
    }
    return field;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<drivlet::MountEntry> mounts = drivlet::parse_mountinfo(text);
    for (const drivlet::MountEntry& mount : mounts) {
        check(mount.mount_point.starts_with('/'));
        check(drivlet::unescape_mount_field(escape(mount.mount_point)) == mount.mount_point);
        const std::string line = "1 0 " + std::to_string(mount.major) + ":" +
                                 std::to_string(mount.minor) + " / " + escape(mount.mount_point) +
                                 " rw - " + escape(mount.file_system) + " " + escape(mount.source) +
                                 " rw";
        const auto again = drivlet::parse_mountinfo_line(line);
        check(again.has_value());
        check(again->mount_point == mount.mount_point && again->file_system == mount.file_system &&
              again->source == mount.source && again->major == mount.major &&
              again->minor == mount.minor);
    }
    const drivlet::FileSystems file_systems = drivlet::group_file_systems(mounts);
    const std::vector<drivlet::ChosenDrive> drives = drivlet::drop_bound_files(
        drivlet::choose_drives(mounts, file_systems,
                               std::vector<drivlet::DeviceFacts>(file_systems.size())),
        {});
    const drivlet::DriveLetters letters = drivlet::assign_letters(mounts, drives);
    check(!letters[0] && !letters[1]);
    check(!letters[2] || mounts[drives[*letters[2]].mount()].mount_point == "/");
    for (const auto& letter : letters) {
        check(!letter || mounts[drives[*letter].mount()].mount_point == "/" ||
              !drivlet::is_machinery_by_name(mounts[drives[*letter].mount()]));
    }
    return 0;
}
