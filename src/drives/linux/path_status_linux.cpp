// The status of a file and of its volume by a path of any length, safe to ask in a helper process.
#include "drives/linux/path_status_linux.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace drivlet {
namespace {

// Where the last piece of a path is looked up: a folder (AT_FDCWD for the
// path as it is) and the rest of the path beneath it, shorter than PATH_MAX.
struct Beneath {
    int folder = AT_FDCWD;
    const char* rest = nullptr;
};

void close_keeping_errno(int folder) {
    if (folder != AT_FDCWD) {
        const int error = errno;
        ::close(folder);
        errno = error;
    }
}

// Opens the folders of a long path in pieces, each cut at a slash before
// PATH_MAX; false when one cannot be opened, or a single name is that long.
bool walk_beneath(const char* path, Beneath& beneath) {
    beneath.folder = AT_FDCWD;
    beneath.rest = path;
    while (std::strlen(beneath.rest) >= PATH_MAX) {
        std::size_t cut = PATH_MAX - 1;
        while (cut > 0 && beneath.rest[cut] != '/') {
            --cut;
        }
        if (cut == 0) {
            close_keeping_errno(beneath.folder);
            errno = ENAMETOOLONG;
            return false;
        }
        char piece[PATH_MAX];
        std::memcpy(piece, beneath.rest, cut);
        piece[cut] = '\0';
        const int next = ::openat(beneath.folder, piece, O_PATH | O_DIRECTORY | O_CLOEXEC);
        close_keeping_errno(beneath.folder);
        if (next < 0) {
            return false;
        }
        beneath.folder = next;
        beneath.rest += cut;
        while (*beneath.rest == '/') {
            ++beneath.rest;
        }
    }
    // A long path that ends in a slash names the last folder opened.
    if (beneath.folder != AT_FDCWD && *beneath.rest == '\0') {
        beneath.rest = ".";
    }
    return true;
}

}  // namespace

int file_status(const char* path, struct stat* status) {
    Beneath beneath;
    if (!walk_beneath(path, beneath)) {
        return -1;
    }
    const int result = ::fstatat(beneath.folder, beneath.rest, status, 0);
    close_keeping_errno(beneath.folder);
    return result;
}

int volume_status(const char* path, struct statvfs* status) {
    Beneath beneath;
    if (!walk_beneath(path, beneath)) {
        return -1;
    }
    if (beneath.folder == AT_FDCWD) {
        return ::statvfs(path, status);
    }
    const int file = ::openat(beneath.folder, beneath.rest, O_PATH | O_CLOEXEC);
    close_keeping_errno(beneath.folder);
    if (file < 0) {
        return -1;
    }
    const int result = ::fstatvfs(file, status);
    close_keeping_errno(file);
    return result;
}

}  // namespace drivlet
