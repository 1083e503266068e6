// Running a program of the build as a child, with its output and status.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/child_process.hpp"

namespace drivlet::testing {
namespace {

// Reads until end of file, retrying reads that a signal interrupted and stopping at any other
// error; it closes the descriptor it was given, so the caller must not close it again.
std::string read_all(int descriptor) {
    std::string content;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(descriptor, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    return content;
}

// Reads like a reader that is busy with other things: late, in small bites.
std::string read_slowly(int descriptor) {
    std::string content;
    char buffer[256];
    // The late start keeps the pipe full long enough that the child's first writes to the
    // non-blocking end meet EAGAIN.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        // Only end of file or an error other than EINTR ends the loop.
        if (got == 0 || (got < 0 && errno != EINTR)) {
            break;
        }
        if (got > 0) {
            content.append(buffer, static_cast<std::size_t>(got));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(descriptor);
    return content;
}

// Makes the pipe one page long, fills it and makes its writing end
// non-blocking; returns the filler that the reader will find first.
std::string fill_non_blocking(int write_end) {
    ::fcntl(write_end, F_SETPIPE_SZ, 4096);
    // The size is read back, not assumed to be 4096, because the kernel may round the requested
    // size up.
    const std::string filler(static_cast<std::size_t>(::fcntl(write_end, F_GETPIPE_SZ)), '.');
    // The end is still blocking here, so a short write means the pipe could not be filled.
    if (::write(write_end, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
        throw std::runtime_error("filling the pipe");
    }
    ::fcntl(write_end, F_SETFL, ::fcntl(write_end, F_GETFL) | O_NONBLOCK);
    return filler;
}

// The pointers point into the strings' own buffers, so `strings` must outlive them and stay
// unchanged; the trailing null ends the list as execve expects.
std::vector<char*> c_strings(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, StdoutTarget target) {
    // Copied because the pointers handed to execve must be non-const.
    std::vector<std::string> argv_strings = arguments;
    std::vector<std::string> env_strings;
    for (const auto& [name, value] : environment) {
        env_strings.push_back(name + "=" + value);
    }
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);

    int out_pipe[2];
    int err_pipe[2];
    // O_CLOEXEC closes every pipe end in the child at exec; the copies that dup2 makes on
    // descriptors 1 and 2 do not carry the flag and survive.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    const bool reader_gone = target == StdoutTarget::PipeClosedEarly ||
                             target == StdoutTarget::PipeClosedEarlySigpipeBlocked;
    // With the only read end closed before the fork, the child's writes to standard output meet a
    // pipe with no reader.
    if (reader_gone) {
        ::close(out_pipe[0]);
    }
    const std::string filler =
        target == StdoutTarget::SlowNonBlockingPipe ? fill_non_blocking(out_pipe[1]) : "";
    const pid_t child = ::fork();
    if (child == 0) {
        // Like a shell, hand the child the default signal actions.
        std::signal(SIGPIPE, SIG_DFL);
        // The signal mask survives execve, so the program starts with SIGPIPE blocked.
        if (target == StdoutTarget::PipeClosedEarlySigpipeBlocked) {
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            sigprocmask(SIG_BLOCK, &pipe_signal, nullptr);
        }
        if (target == StdoutTarget::DevFull) {
            // Every write to this device fails with "No space left on device".
            const int full = ::open("/dev/full", O_WRONLY);
            ::dup2(full, STDOUT_FILENO);
        } else if (target == StdoutTarget::Closed) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(out_pipe[1], STDOUT_FILENO);
        }
        ::dup2(err_pipe[1], STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    ChildResult result;
    // Standard error is drained on its own thread, so a child that fills one pipe is never stuck
    // while the parent waits on the other.
    std::thread err_reader([&] { result.err = read_all(err_pipe[0]); });
    if (target == StdoutTarget::SlowNonBlockingPipe) {
        result.out = read_slowly(out_pipe[0]);
        if (!result.out.starts_with(filler)) {
            throw std::runtime_error("the filler did not come first");
        }
        // Only what the child wrote after the filler is kept.
        result.out.erase(0, filler.size());
    } else if (!reader_gone) {
        result.out = read_all(out_pipe[0]);
    }
    // Both readers finish before waitpid, so all output is taken before the child is reaped.
    err_reader.join();
    int status = 0;
    ::waitpid(child, &status, 0);
    // For example, exit code 1 gives status 1 and signal 0, while death by SIGPIPE leaves status
    // at -1 and sets signal to SIGPIPE.
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace drivlet::testing
