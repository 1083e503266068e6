// What a whole mount table says of the system it is on, and the rules that need it.
#pragma once

#include <cstddef>
#include <optional>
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
    // RAM disks that hold the kernel's namespace files (nsfs): a host's
    // runtime folder, wherever a container sees it bound. Sorted.
    std::vector<std::string> runtime_folders;
    // The mounts (indices into the table) that hold a layer of the root
    // overlay, as its options name them: a router's flash partition, a live
    // system's image and its RAM upper layer, an image-based system's
    // physical root. Only a file system mounted whole where a layer lies
    // counts: a folder bound there is a container's view of its host's paths.
    std::vector<std::size_t> root_layers;

    // Nothing that the layout's own rules act on: the common machine.
    bool is_plain() const {
        return !android && chroot_roots.empty() && holders.empty() && runtime_folders.empty();
    }

    bool operator==(const SystemLayout&) const = default;
};

// The layout of a mount table. Android is known by its own mounts; when the
// environment says the system is Android (android_environment), a partition
// of Android's block devices anywhere confirms it, but the environment alone
// never decides.
SystemLayout read_layout(const std::vector<MountEntry>& mounts, bool android_environment);

// Machinery that only the layout shows: a chroot's own system folders, a
// mount holder that holds mounts, Android's partitions and runtime views.
bool is_machinery_of_layout(const MountEntry& mount, const SystemLayout& layout);

// Android's internal storage, where the user sees it.
bool is_android_internal_storage(const MountEntry& mount, const SystemLayout& layout);

// A card's or USB drive's view on Android, /storage/<its volume's UUID>, of
// the mounts whose place is open (the user's own link there is machinery).
bool is_android_card(const MountEntry& mount, const SystemLayout& layout);

// The card's own mount behind such a view (its file system, its device),
// where Android's volume daemon mounted it; nothing for any other mount.
std::optional<std::size_t> android_card_volume(const std::vector<MountEntry>& mounts,
                                               const MountEntry& view, const SystemLayout& layout);

}  // namespace drivlet
