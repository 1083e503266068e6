// Reading the kernel's and udev's files: mount tables, device attributes, links.
#include "drives/linux/system_files_linux.hpp"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace drivlet {
namespace {

// Reads until end of file or until limit bytes, whichever comes first, so a longer file comes back
// cut at limit; a failed open or read gives nothing, even after some bytes were read.
std::optional<std::string> read_up_to(const std::string& path, int flags, std::size_t limit) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string content;
    char chunk[16384];
    bool failed = false;
    while (content.size() < limit) {
        const std::size_t want = std::min(sizeof chunk, limit - content.size());
        const ssize_t got = ::read(descriptor, chunk, want);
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

}  // namespace

std::optional<std::string> read_file(const std::string& path) {
    return read_up_to(path, 0, std::string::npos);
}

std::optional<std::string> read_attribute(const std::string& path) {
    // Opened non-blocking: a read that would block fails with EAGAIN, which counts as a failure
    // and gives nothing.
    return read_up_to(path, O_NONBLOCK, ATTRIBUTE_LIMIT);
}

std::optional<std::string> read_link(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    // A target that fills the whole buffer may have been cut short, so it is refused, as are an
    // empty answer and a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
        return std::nullopt;
    }
    return std::string(target, static_cast<std::size_t>(length));
}

}  // namespace drivlet
