// Which mounts are drives, of which kind: the judgments of one mount or file system.
#pragma once

#include <optional>

#include "drives/drive_type.hpp"
#include "drives/linux/device_facts_linux.hpp"
#include "drives/linux/mount_table_linux.hpp"
#include "drives/linux/system_layout_linux.hpp"

namespace drivlet {

// A letter goes to what Windows would give one to, seen from the user's
// chair (the disks and partitions they keep files on, removable media,
// optical discs, network shares and the host's shared folders, RAM disks they
// made), never to the system's own machinery. Each rule is decided from a
// fact the machine gives (a device, a file system's type, the root's layers,
// udev's records); a table of places only where no fact can tell. The plan
// (drive_plan_linux.hpp) applies them in this order, each judgment made here
// once:
//
//  1. Every visible mount is grouped by file system (device number, ZFS pool)
//     before any is judged.
//  2. The root is C:, whatever it is. A file system that holds a layer of the
//     root overlay, as the root's options name it, or the physical root of an
//     image-based system (/sysroot), is C:'s own disk: none of its mounts
//     takes a letter.
//  3. A live system's boot medium, the file system that holds the image a
//     root layer is made from, is one drive at its shortest mount point.
//  4. Any other file system stands at its own root's shortest mount point
//     whose place is open (place_of); when the system's places hold every
//     mount of its own root, it is machinery wherever else it is bound;
//     without a mount of its own root, at its shortest open bind mount that is
//     a folder, not a single file.
//  5. A place is the system's by what is mounted there (the machinery's file
//     systems, images) wherever it is; by where it is (the system's places,
//     the operating system's own folders, the old names of /run, stores, a
//     kubelet's or runtime's folders, a host's runtime folder, hidden scratch
//     space in RAM) except in a user's own folders, whose names the user
//     chose; and by the layout of the whole table (a chroot's own folders,
//     holders of mounts, Android's partitions).
//  6. Its kind, from its device and type (kind_of).
//  7. When there are more drives than letters, what the kernel vouches for
//     gets one first (letter_rank).

// Where a mount stands: open to be a drive, the system's machinery, or a
// private view of a user's volume, which is shown where it is bound instead.
enum class Place { OPEN, MACHINERY, PRIVATE_VIEW };
Place place_of(const MountEntry& mount, const SystemLayout& layout);

// A file system that lives on a block device (btrfs and the like): only such
// a one may name its device by its source's name, when its device number is
// anonymous. Never tmpfs, a network or a FUSE file system, whose source text
// is whatever its owner chose.
bool names_device_by_source(const MountEntry& mount);

// The kind of drive a file system is, shown at this mount: nothing when it is
// no drive wherever it stands (the EFI system partition, away from the root).
std::optional<DriveType> kind_of(const MountEntry& mount, const DeviceFacts& device,
                                 const SystemLayout& layout);

// The kind a drive shows when its volume did not answer: the kernel marks a
// removed mount point " (deleted)", but a folder may really be named so, and
// only the answer tells them apart.
DriveType kind_when_unanswered(const MountEntry& mount, DriveType kind);

// A bind mount of a file system on a block device stands only when its mount
// point is a folder: a bound single file (/etc/hosts in a container) is no
// drive.
bool needs_folder_check(const MountEntry& mount, const DeviceFacts& device);

// Whether asking this volume may hang: anything but a kernel file system on a
// block device (one with a device number, or a disk format, whose type only
// the kernel can give) or a RAM disk. FUSE always may, whatever device it
// names: its server chooses its source text and may sit on a loop device.
bool may_hang(const MountEntry& mount);

// Whether a helper asking this file system may outlast SIGKILL: the kernel
// lets no process leave a FUSE request (virtiofs speaks FUSE too) once its
// server has read it, until the server answers. A network file system of the
// kernel's waits killably.
bool may_outlast_kill(const MountEntry& mount);

// When there are more drives than letters, the lower rank gets one first:
// what the kernel vouches for before what a FUSE server claims, and within
// each the kinds a user misses most.
int letter_rank(DriveType kind, const MountEntry& mount);

}  // namespace drivlet
