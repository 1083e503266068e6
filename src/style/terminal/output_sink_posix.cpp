// Standard output on POSIX systems: every byte written, or the reason why not.
#include <poll.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "style/terminal/output_sink.hpp"

namespace drivlet {
namespace {

// A parent may hand over a non-blocking descriptor: a full pipe then answers
// EAGAIN, which means "later", not "lost". Waits until it takes bytes again.
bool wait_until_writable(int descriptor) {
    pollfd entry{descriptor, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, -1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

std::optional<WriteFailure> write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_writable(descriptor)) {
                continue;
            }
            // EPIPE reaches here only where SIGPIPE could not end the process.
            return WriteFailure(std::strerror(errno), errno == EPIPE);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

}  // namespace

WriteSink standard_output_sink() {
    return [](std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); };
}

void write_standard_error(std::string_view bytes) {
    (void)write_all(STDERR_FILENO, bytes);
}

}  // namespace drivlet
