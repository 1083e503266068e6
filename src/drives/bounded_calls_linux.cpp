// Calls bounded by one deadline: in line when they cannot hang, in helper processes when they may.
#include "drives/bounded_calls_linux.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drivlet {
namespace {

// The most descriptors a helper closes one by one, where the kernel cannot
// close a range at once.
constexpr rlim_t CLOSE_LIMIT = 65536;

// How long the end of a run waits for killed helpers to end: 20 rounds of
// 1 ms.
constexpr int REAP_ROUNDS = 20;
constexpr useconds_t REAP_PAUSE_US = 1000;

// In the helper: closes every descriptor but the one kept.
void close_all_but(int kept, int limit) {
#ifdef SYS_close_range
    if ((kept == 0 || ::syscall(SYS_close_range, 0U, static_cast<unsigned>(kept - 1), 0U) == 0) &&
        ::syscall(SYS_close_range, static_cast<unsigned>(kept + 1), ~0U, 0U) == 0) {
        return;
    }
#endif
    for (int descriptor = 0; descriptor < limit; ++descriptor) {
        if (descriptor != kept) {
            ::close(descriptor);
        }
    }
}

// In the helper: writes the whole answer, or nothing useful.
void write_answer(int descriptor, const CallAnswer& answer) {
    const auto* bytes = reinterpret_cast<const char*>(&answer);
    std::size_t written = 0;
    while (written < sizeof answer) {
        const ssize_t wrote = ::write(descriptor, bytes + written, sizeof answer - written);
        if (wrote > 0) {
            written += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && errno != EINTR) {
            return;
        }
    }
}

[[noreturn]] void serve_call(int answer_pipe, int descriptor_limit,
                             BoundedCalls::Clock::time_point deadline,
                             const BoundedCalls::Call& call) {
    close_all_but(answer_pipe, descriptor_limit);
    // A helper scheduled late, or a call that returned late, answers nothing.
    if (BoundedCalls::Clock::now() < deadline) {
        const CallAnswer answer = call();
        if (BoundedCalls::Clock::now() < deadline) {
            write_answer(answer_pipe, answer);
        }
    }
    ::_exit(0);
}

int descriptor_limit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > CLOSE_LIMIT) {
        return static_cast<int>(CLOSE_LIMIT);
    }
    return static_cast<int>(limit.rlim_cur);
}

}  // namespace

BoundedCalls::~BoundedCalls() {
    std::size_t left = 0;
    for (Pending& pending : calls_) {
        if (pending.pipe >= 0) {
            ::close(pending.pipe);
        }
        if (pending.helper > 0) {
            ::kill(pending.helper, SIGKILL);
            ++left;
        }
    }
    // A killed helper ends at once, unless the kernel holds it (a FUSE
    // request its server has read): it is reaped if it ends within a moment,
    // and otherwise left to the kernel and to init.
    for (int round = 0; left > 0 && round < REAP_ROUNDS; ++round) {
        for (Pending& pending : calls_) {
            if (pending.helper > 0 && ::waitpid(pending.helper, nullptr, WNOHANG) != 0) {
                pending.helper = -1;
                --left;
            }
        }
        if (left > 0) {
            ::usleep(REAP_PAUSE_US);
        }
    }
}

std::size_t BoundedCalls::in_line(const Call& call) {
    Pending& pending = calls_.emplace_back();
    if (Clock::now() < deadline_) {
        pending.answer = call();
    }
    return calls_.size() - 1;
}

std::size_t BoundedCalls::in_helper(const Call& call) {
    const std::size_t id = calls_.size();
    Pending& pending = calls_.emplace_back();
    int ends[2];
    // Past the deadline no helper is started: thousands of them must not
    // hold up the run by their starting alone.
    if (Clock::now() >= deadline_ || ::pipe2(ends, O_CLOEXEC) != 0) {
        return id;
    }
    const int limit = descriptor_limit();
    const pid_t helper = ::fork();
    if (helper == 0) {
        serve_call(ends[1], limit, deadline_, call);
    }
    ::close(ends[1]);
    if (helper < 0) {
        // No process to be had: the call is not made.
        ::close(ends[0]);
        return id;
    }
    pending.pipe = ends[0];
    pending.helper = helper;
    return id;
}

std::optional<CallAnswer> BoundedCalls::wait(std::size_t call) {
    Pending& pending = calls_[call];
    CallAnswer answer;
    auto* bytes = reinterpret_cast<char*>(&answer);
    std::size_t got = 0;
    while (pending.pipe >= 0) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        pollfd ready{.fd = pending.pipe, .events = POLLIN, .revents = 0};
        // Past the deadline, an answer already written is still taken: a
        // helper writes only what it had in time.
        const int polled =
            ::poll(&ready, 1, static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;  // the deadline passed; the helper answers no more
        }
        const ssize_t read = ::read(pending.pipe, bytes + got, sizeof answer - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;  // the helper ended without a whole answer
        }
        got += static_cast<std::size_t>(read);
        if (got == sizeof answer) {
            pending.answer = answer;
            reap(pending);
        }
    }
    if (pending.pipe >= 0) {
        ::close(pending.pipe);
        pending.pipe = -1;
    }
    return pending.answer;
}

void BoundedCalls::reap(Pending& pending) {
    ::close(pending.pipe);
    pending.pipe = -1;
    // It answered: only _exit is left for it to do.
    while (::waitpid(pending.helper, nullptr, 0) < 0 && errno == EINTR) {
    }
    pending.helper = -1;
}

}  // namespace drivlet
