// The interface behind the drive walk, the one time budget, and the words both platforms use.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace drivlet {

// Words a reader meets in src/drives/ and below:
//
//   drive        a letter A: to Z: with what was learned of it: a DriveRecord.
//   volume       what a drive holds: label, file-system name, serial, limits
//                and flags, as the volume query answers them (VolumeInfo).
//   file system  on Linux, one mounted volume however many mounts show it
//                (bind mounts, btrfs subvolumes, a ZFS pool's datasets).
//   mount        one line of the kernel's mount table: a file system, or a
//                folder of one, shown at a mount point.
//   place        where a mount point stands: open to be a drive, the system's
//                machinery, or a private view the system binds elsewhere.
//   machinery    what the system mounts for itself and no user would call a
//                drive: /proc, container layers, boot partitions, images.
//   representative  the mount at which a file system is shown as a drive.
//   budget       DRIVE_QUERY_BUDGET: the one wait that every query of a run
//                shares, counted from the reading of the drive list.
//   helper       what asks a drive that may not answer, so that the run need
//                not wait for it: a helper process on Linux (a process can be
//                left behind in the kernel), a helper thread on Windows.

// The three storage queries the drive walk is built on, named after the Win32
// functions that answer them on Windows. Root paths and names are
// NUL-terminated UTF-16.
class DrivePlatform {
  public:
    virtual ~DrivePlatform() = default;

    // Bit 0 for A: up to bit 25 for Z:.
    virtual std::uint32_t GetLogicalDrives() = 0;
    virtual std::uint32_t GetDriveTypeW(const char16_t* root_path) = 0;
    // Non-zero on success.
    virtual int GetVolumeInformationW(const char16_t* root_path, char16_t* volume_name,
                                      std::uint32_t volume_name_size, std::uint32_t* serial,
                                      std::uint32_t* max_component_length, std::uint32_t* flags,
                                      char16_t* file_system_name,
                                      std::uint32_t file_system_name_size) = 0;
};

// A dead network share, a server gone away or a disc spinning up can keep a
// query waiting for minutes. Every query of a run shares this one budget,
// from the moment the drive list is read: five dead shares cost a run two
// seconds, not ten, and a drive that has not answered by then is shown with
// what is known without asking it.
inline constexpr std::chrono::milliseconds DRIVE_QUERY_BUDGET{2000};

// The machine's own drives; one file per platform.
std::unique_ptr<DrivePlatform> make_system_platform();

}  // namespace drivlet
