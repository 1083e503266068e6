#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "style/output_stream.hpp"

namespace drivlet {
namespace {

std::optional<std::string> write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::string(std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

}  // namespace

WriteSink standard_output_sink() {
    // A reader that went away (`drivlet | head -1`) ends the process quietly,
    // as it does every command-line tool, even when our parent ignored SIGPIPE.
    std::signal(SIGPIPE, SIG_DFL);
    return [](std::string_view bytes) { return write_all(STDOUT_FILENO, bytes); };
}

void write_standard_error(std::string_view bytes) {
    (void)write_all(STDERR_FILENO, bytes);
}

}  // namespace drivlet
