// Which mounts of a Linux machine are drives, of which kind: the judgments of one mount or file
// system.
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
// made), never to the system's own machinery. The plan (drive_plan_linux.hpp)
// applies these judgments in its order; each is made here, once.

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
// the kinds a user misses most.
int letter_rank(DriveType kind);

}  // namespace drivlet
