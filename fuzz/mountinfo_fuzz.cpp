// Arbitrary bytes as /proc/self/mountinfo: the parser must never fail, and
// whatever it reads must survive being written back in the kernel's escapes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drives/linux/drive_plan_linux.hpp"
#include "drives/linux/mount_rules_linux.hpp"

namespace {

// The kernel's escapes for mountinfo fields: space, tab, newline, backslash.
std::string escape(const std::string& text) {
    // Each escaped byte becomes a backslash and its three octal digits; a space (32) gives 32>>6 =
    // 0, (32>>3)&7 = 4 and 32&7 = 0, so "\040", and a tab (9) gives "\011".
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

// Aborting makes the fuzzer keep the input as a crash.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Whatever the bytes are, every entry that parse_mountinfo keeps must have a mount point
    // starting with '/', and escaping that mount point and then unescaping it must give it back
    // unchanged.
    const std::vector<drivlet::MountEntry> mounts = drivlet::parse_mountinfo(text);
    for (const drivlet::MountEntry& mount : mounts) {
        check(mount.mount_point.starts_with('/'));
        check(drivlet::unescape_mount_field(escape(mount.mount_point)) == mount.mount_point);
        // The rebuilt line has fixed ids, root and options, so only the five fields compared below
        // have to survive the second parse.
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
    // The input's size decides the flag that read_layout is given, so both values get exercised
    // across inputs.
    const drivlet::SystemLayout layout = drivlet::read_layout(mounts, size % 2 == 1);
    const drivlet::FileSystems file_systems = drivlet::group_file_systems(mounts, layout);
    // One default FileSystemFacts for each group, so the plan is built with no facts about any
    // file system.
    const drivlet::DrivePlan plan = drivlet::plan_drives(
        mounts, layout, file_systems, std::vector<drivlet::FileSystemFacts>(file_systems.size()));
    const drivlet::DriveLetters letters = drivlet::letter_drives(mounts, plan, {});
    // Slots 0 and 1 must never receive a letter.
    check(!letters[0] && !letters[1]);
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (!letters[i]) {
            continue;
        }
        // A letter names a drive and a standing within that drive's list; that entry's mount
        // indexes back into mounts.
        const drivlet::MountEntry& shown =
            mounts[plan.drives[letters[i]->drive].at[letters[i]->standing].mount];
        // Slot 2 holds the root mount and no other mount, and every other lettered mount must be
        // at the OPEN place.
        check((i == 2) == (shown.mount_point == "/"));
        check(shown.mount_point == "/" || drivlet::place_of(shown, layout) == drivlet::Place::OPEN);
    }
    return 0;
}
