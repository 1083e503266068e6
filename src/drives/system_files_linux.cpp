/*
 * Reads a whole file or a symbolic link's target with raw POSIX calls. Any failure becomes an
 * empty optional, and a partly read file is never returned.
 */
#include "drives/system_files_linux.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace drivlet {

std::optional<std::string> read_file(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string content;
    char chunk[16384];
    bool failed = false;
    for (;;) {
        const ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got > 0) {
            content.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            failed = got < 0;
            break;
        }
    }
    ::close(descriptor);
    return failed ? std::nullopt : std::optional(std::move(content));
}

std::optional<std::string> read_link(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // A target that fills the whole buffer may have been cut short, so it is refused. An empty or
    // failed read is refused too.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace drivlet
