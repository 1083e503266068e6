// What a whole mount table says of the system it is on, and the rules that need it.
#pragma once

#include <string>
#include <vector>

#include "drives/linux/mount_table_linux.hpp"

namespace drivlet {

// Read once, before any mount is judged: the rules whose answer for one mount
// depends on the others.
struct SystemLayout {
    // Android, known by its own mounts or by the environment it gives every
    // process.
    bool android = false;
    // Folders other than "/" with a kernel file system at one of their system
    // folders (proc at /srv/c/proc): the roots of chroots and containers,
    // sorted.
    std::vector<std::string> chroot_roots;
    // The system's known mount holders (RAM disks at /mnt, /media and the
    // like) that hold other mounts.
    std::vector<std::string> holders;

    // Nothing that the layout's own rules act on: the common machine.
    bool is_plain() const { return !android && chroot_roots.empty() && holders.empty(); }

    bool operator==(const SystemLayout&) const = default;
};

// The layout of a mount table; android_environment when the environment says
// the system is Android.
SystemLayout read_layout(const std::vector<MountEntry>& mounts, bool android_environment);

// Machinery that only the layout shows: a chroot's own system folders, a
// mount holder that holds mounts, Android's partitions and runtime views.
bool is_machinery_of_layout(const MountEntry& mount, const SystemLayout& layout);

// Android's internal storage, where the user sees it.
bool is_android_internal_storage(const MountEntry& mount, const SystemLayout& layout);

// A card's or USB drive's view on Android, /storage/<its volume's UUID>, of
// the mounts whose place is open (the user's own link there is machinery).
bool is_android_card(const MountEntry& mount, const SystemLayout& layout);

}  // namespace drivlet
