// The process on Linux: signals set up for a run, and its end.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "app/process.hpp"

namespace drivlet {

void begin_process() {
    // A reader that went away (`drivlet | head -1`) ends the process quietly,
    // as it does every command-line tool, even when our parent ignored or
    // blocked SIGPIPE; both are inherited across exec.
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe_signal, nullptr);
    // Output beyond the file-size limit (`ulimit -f`) is a write error that
    // the run reports, not a signal that ends it without a word.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool prepare_terminal_for_colour() {
    // Terminals here interpret escape sequences as they are.
    return true;
}

std::optional<std::string> end_process() {
    // Linux closes the descriptor even when close reports EINTR: only the
    // other errors are news.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR) {
        return std::string(std::strerror(errno));
    }
    return std::nullopt;
}

void exit_process(int status) {
    // Calls that may hang run in helper processes, never in threads of this
    // one: nothing here can keep the process from ending.
    std::exit(status);
}

}  // namespace drivlet
