// Calls bounded by one deadline: in line when they cannot hang, by helper processes when they may.
#include "drives/linux/bounded_calls_linux.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drivlet {
namespace {

// How long the end of a run waits for killed helpers to end: 20 rounds of
// 1 ms.
constexpr int REAP_ROUNDS = 20;
constexpr useconds_t REAP_PAUSE_US = 1000;

// How getdents64 lays out each name of a folder: the record's size, then its
// NUL-terminated name.
struct FolderEntry {
    std::uint64_t inode;
    std::int64_t next;
    std::uint16_t size;
    std::uint8_t type;
    char name[1];
};

// The descriptor a name of /proc/self/fd stands for; -1 for "." and "..".
int descriptor_named(const char* name) {
    if (*name == '\0') {
        return -1;
    }
    int descriptor = 0;
    for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9' || descriptor > (INT_MAX - 9) / 10) {
            return -1;
        }
        descriptor = descriptor * 10 + (*name - '0');
    }
    return descriptor;
}

// In the helper: closes every descriptor but the one kept, as the kernel's
// own list of them names them, however high they are. Reading the list again
// after a pass that closed any makes sure that no name was skipped while the
// folder changed beneath the reader. False when the list cannot be read.
bool close_listed_but(int kept) {
    const int folder = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    for (bool closed = true; closed;) {
        closed = false;
        if (::lseek(folder, 0, SEEK_SET) != 0) {
            ::close(folder);
            return false;
        }
        alignas(FolderEntry) char entries[2048];
        long got = 0;
        while ((got = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
            for (long at = 0; at < got;) {
                std::uint16_t size = 0;
                std::memcpy(&size, entries + at + offsetof(FolderEntry, size), sizeof size);
                const int descriptor = descriptor_named(entries + at + offsetof(FolderEntry, name));
                if (descriptor >= 0 && descriptor != kept && descriptor != folder) {
                    ::close(descriptor);
                    closed = true;
                }
                if (size == 0) {
                    break;
                }
                at += size;
            }
        }
        if (got < 0) {
            ::close(folder);
            return false;
        }
    }
    ::close(folder);
    return true;
}

// In the helper: closes every descriptor but the one kept; false when that
// cannot be made sure of. The kernel closes them in two calls where it can
// close a range; a seccomp profile or an older kernel may refuse that with
// ENOSYS or EPERM, and then the kernel's list of them is read, since a
// descriptor may stand at any height, above the soft limit too.
bool close_all_but(int kept) {
#ifdef SYS_close_range
    if ((kept == 0 || ::syscall(SYS_close_range, 0U, static_cast<unsigned>(kept - 1), 0U) == 0) &&
        ::syscall(SYS_close_range, static_cast<unsigned>(kept + 1), ~0U, 0U) == 0) {
        return true;
    }
#endif
    return close_listed_but(kept);
}

// In the helper: makes sure that it dies with the process that started it,
// whatever ends that one (a signal, a reader gone, an alarm), and that the
// process had not already died before this was asked.
bool dies_with(pid_t parent) {
    return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent;
}

// One answer of a helper process: which call, and what it answered. Small
// enough that the pipe takes each one whole, in one write.
struct LaneAnswer {
    std::size_t call = 0;
    CallAnswer answer;
};
static_assert(sizeof(LaneAnswer) <= PIPE_BUF);

// In the helper: writes the whole answer, or nothing useful.
void write_answer(int descriptor, const LaneAnswer& answer) {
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

}  // namespace

BoundedCalls::~BoundedCalls() {
    std::size_t left = 0;
    for (Helper& helper : helpers_) {
        if (helper.pipe >= 0) {
            ::close(helper.pipe);
        }
        if (helper.process > 0) {
            ::kill(helper.process, SIGKILL);
            ++left;
        }
    }
    // A killed helper ends at once, unless the kernel holds it (a FUSE
    // request its server has read): it is reaped if it ends within a moment,
    // and otherwise left to the kernel and to init.
    for (int round = 0; left > 0 && round < REAP_ROUNDS; ++round) {
        for (Helper& helper : helpers_) {
            if (helper.process > 0 && ::waitpid(helper.process, nullptr, WNOHANG) != 0) {
                helper.process = -1;
                --left;
            }
        }
        if (left > 0) {
            ::usleep(REAP_PAUSE_US);
        }
    }
}

std::size_t BoundedCalls::add(Call call, std::optional<std::size_t> lane) {
    const std::size_t id = calls_.size();
    Pending& pending = calls_.emplace_back();
    pending.call = std::move(call);
    if (lane) {
        const auto [found, added] = helper_of_lane_.try_emplace(*lane, helpers_.size());
        if (added) {
            helpers_.emplace_back();
        }
        pending.helper = found->second;
        helpers_[found->second].calls.push_back(id);
    }
    return id;
}

void BoundedCalls::start() {
    // The helpers first, so that their calls run while the calls in line are
    // made.
    start_helpers();
    for (Pending& pending : calls_) {
        if (!pending.helper && Clock::now() < deadline_) {
            pending.answer = pending.call();
        }
    }
}

void BoundedCalls::start_helpers() {
    for (Helper& helper : helpers_) {
        if (running_ >= HELPER_PROCESS_CAP) {
            return;
        }
        if (helper.state == HelperState::WAITING) {
            start_helper(helper);
        }
    }
}

void BoundedCalls::start_helper(Helper& helper) {
    helper.state = HelperState::ENDED;
    int ends[2];
    // Past the deadline no helper is started: thousands of them must not
    // hold up the run by their starting alone.
    if (Clock::now() >= deadline_ || ::pipe2(ends, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t process = ::fork();
    if (process == 0) {
        // A helper that might outlive the run, or hold one of its streams,
        // makes no call.
        if (!dies_with(parent) || !close_all_but(ends[1])) {
            ::_exit(0);
        }
        for (const std::size_t call : helper.calls) {
            // A helper scheduled late, or a call that returned late, answers
            // nothing more.
            if (Clock::now() >= deadline_) {
                break;
            }
            const LaneAnswer answer{call, calls_[call].call()};
            if (Clock::now() >= deadline_) {
                break;
            }
            write_answer(ends[1], answer);
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    if (process < 0) {
        // No process to be had: the lane's calls are not made.
        ::close(ends[0]);
        return;
    }
    helper.state = HelperState::RUNNING;
    helper.process = process;
    helper.pipe = ends[0];
    ++running_;
}

std::optional<CallAnswer> BoundedCalls::wait(std::size_t call) {
    Pending& pending = calls_[call];
    while (!pending.answer && pending.helper &&
           helpers_[*pending.helper].state != HelperState::ENDED) {
        // A lane that waits for a free helper starts only when another ends.
        if (!take_answers()) {
            break;
        }
    }
    return pending.answer;
}

bool BoundedCalls::take_answers() {
    std::vector<pollfd> ready;
    std::vector<Helper*> of;
    for (Helper& helper : helpers_) {
        if (helper.state == HelperState::RUNNING) {
            ready.push_back({.fd = helper.pipe, .events = POLLIN, .revents = 0});
            of.push_back(&helper);
        }
    }
    if (ready.empty()) {
        return false;
    }
    int polled = 0;
    do {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        // Past the deadline, an answer already written is still taken: a
        // helper writes only what it had in time.
        polled = ::poll(ready.data(), ready.size(),
                        static_cast<int>(std::clamp<long long>(left, 0, INT_MAX)));
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) {
        return false;
    }
    for (std::size_t k = 0; k < ready.size(); ++k) {
        if (ready[k].revents != 0) {
            read_answers(*of[k]);
        }
    }
    start_helpers();
    return true;
}

void BoundedCalls::read_answers(Helper& helper) {
    char chunk[sizeof(LaneAnswer) * 8];
    ssize_t got = 0;
    do {
        got = ::read(helper.pipe, chunk, sizeof chunk);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
        end(helper);  // the helper is done, or ended without a whole answer
        return;
    }
    helper.received.insert(helper.received.end(), chunk, chunk + got);
    std::size_t used = 0;
    while (helper.received.size() - used >= sizeof(LaneAnswer)) {
        LaneAnswer answer;
        std::memcpy(&answer, helper.received.data() + used, sizeof answer);
        used += sizeof answer;
        if (answer.call < calls_.size() && calls_[answer.call].helper &&
            &helpers_[*calls_[answer.call].helper] == &helper) {
            calls_[answer.call].answer = answer.answer;
        }
    }
    helper.received.erase(helper.received.begin(),
                          helper.received.begin() + static_cast<std::ptrdiff_t>(used));
}

void BoundedCalls::end(Helper& helper) {
    ::close(helper.pipe);
    helper.pipe = -1;
    helper.state = HelperState::ENDED;
    --running_;
    // Its pipe closed as it exited: only the kernel's last steps are left.
    while (::waitpid(helper.process, nullptr, 0) < 0 && errno == EINTR) {
    }
    helper.process = -1;
}

}  // namespace drivlet
