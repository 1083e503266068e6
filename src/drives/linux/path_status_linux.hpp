// The status of a file and of its volume by a path of any length, safe to ask in a helper process.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace drivlet {

// stat(2) and statvfs(3) of a path, even one longer than PATH_MAX, which the
// kernel refuses whole (a mount point may be that long): such a path is
// walked to in pieces shorter than PATH_MAX, each opened beneath the one
// before. Each answers 0, or -1 with errno set. Both use only
// async-signal-safe calls and allocate nothing, so that a helper process may
// make them between fork and _exit.
int file_status(const char* path, struct stat* status);
int volume_status(const char* path, struct statvfs* status);

}  // namespace drivlet
