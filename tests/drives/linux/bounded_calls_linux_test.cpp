// Calls bounded by one deadline: in line, or by capped helper processes, one per lane.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "drives/linux/bounded_calls_linux.hpp"
#include "support/refused_calls_linux.hpp"
#include "support/row_name.hpp"

namespace drivlet {
namespace {

using namespace std::chrono_literals;
using Clock = BoundedCalls::Clock;

// Builds a CallAnswer holding only the given result; every other field keeps its default.
CallAnswer answering(int result) {
    CallAnswer answer;
    answer.result = result;
    return answer;
}

// A lane of std::nullopt runs the call in this process. A lane number runs it in a helper process,
// whose increment changes the helper's memory, not this process's memory, so made_here ends at 1
// here.
TEST(BoundedCalls, InLineCallsAreMadeHereAndHelperCallsElsewhere) {
    BoundedCalls calls(Clock::now() + 2s);
    int made_here = 0;
    const std::size_t in_line = calls.add(
        [&made_here] {
            ++made_here;
            return answering(7);
        },
        std::nullopt);
    const std::size_t in_helper = calls.add(
        [&made_here] {
            ++made_here;  // in the helper's own copy of this process
            return answering(8);
        },
        0);
    calls.start();
    EXPECT_EQ(calls.wait(in_line)->result, 7);
    EXPECT_EQ(calls.wait(in_helper)->result, 8);
    EXPECT_EQ(made_here, 1);
}

TEST(BoundedCalls, TheCallsOfOneLaneShareAHelperAndOtherLanesHaveTheirOwn) {
    BoundedCalls calls(Clock::now() + 2s);
    // Each call answers the pid of the process that ran it.
    const auto process = [] { return answering(static_cast<int>(::getpid())); };
    const std::size_t first = calls.add(process, 5);
    const std::size_t other_lane = calls.add(process, 9);
    const std::size_t second = calls.add(process, 5);
    calls.start();
    // Both lane-5 calls report the same pid, which differs from this process and from lane 9. So
    // calls that share a lane run in one helper, and each lane gets its own helper.
    const int helper = calls.wait(first)->result;
    EXPECT_NE(helper, ::getpid());
    EXPECT_EQ(calls.wait(second)->result, helper);
    EXPECT_NE(calls.wait(other_lane)->result, helper);
}

// fcntl(F_GETFD) returns -1 for a closed descriptor, so the answer counts how many of 0, 1 and 2
// are open in the helper; the test expects none.
TEST(BoundedCalls, AHelperHoldsNoneOfTheStandardStreams) {
    BoundedCalls calls(Clock::now() + 2s);
    const std::size_t call = calls.add(
        [] {
            int open_streams = 0;
            for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
                open_streams += ::fcntl(stream, F_GETFD) != -1 ? 1 : 0;
            }
            return answering(open_streams);
        },
        0);
    calls.start();
    const auto answer = calls.wait(call);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 0);
}

// With the deadline already past, start makes neither call. The in-line lambda never runs, and
// wait answers empty for both calls.
TEST(BoundedCalls, NothingIsMadeOnceTheDeadlineHasPassed) {
    BoundedCalls calls(Clock::now() - 1ms);
    bool made = false;
    const std::size_t in_line = calls.add(
        [&made] {
            made = true;
            return answering(0);
        },
        std::nullopt);
    const std::size_t in_helper = calls.add([] { return answering(0); }, 0);
    calls.start();
    EXPECT_FALSE(made);
    EXPECT_FALSE(calls.wait(in_line));
    EXPECT_FALSE(calls.wait(in_helper));
}

// Five helpers each sleep a day. If every wait spent its own budget, the test would take 1.5s; the
// bound of 3 × 300ms = 900ms shows all waits end at the one shared deadline.
TEST(BoundedCalls, HelpersThatNeverAnswerShareOneWait) {
    constexpr auto BUDGET = 300ms;
    const auto start = Clock::now();
    BoundedCalls calls(start + BUDGET);
    std::vector<std::size_t> started;
    for (std::size_t lane = 0; lane < 5; ++lane) {
        started.push_back(calls.add(
            [] {
                std::this_thread::sleep_for(24h);
                return answering(0);
            },
            lane));
    }
    calls.start();
    for (const std::size_t call : started) {
        EXPECT_FALSE(calls.wait(call));
    }
    EXPECT_LT(Clock::now() - start, 3 * BUDGET);
}

// A file each helper adds a byte to as it starts its call.
class StartedHelpers {
  public:
    // mkstemp replaces the XXXXXX in path_ in place, which data() allows since C++17. The
    // descriptor is closed at once because only the path is used later.
    StartedHelpers() {
        path_ = (std::filesystem::temp_directory_path() / "drivlet-helpers-XXXXXX").string();
        const int descriptor = ::mkstemp(path_.data());
        ::close(descriptor);
    }
    ~StartedHelpers() { std::filesystem::remove(path_); }
    StartedHelpers(const StartedHelpers&) = delete;
    StartedHelpers& operator=(const StartedHelpers&) = delete;

    // Runs in the helper: only async-signal-safe calls.
    void count() const {
        // Only open, write and close are used here, all async-signal-safe. O_APPEND makes each
        // helper's byte land at the end even when several write at once, so the file's size counts
        // the helpers that started.
        const int descriptor = ::open(path_.c_str(), O_WRONLY | O_APPEND);
        if (descriptor >= 0) {
            [[maybe_unused]] const ssize_t wrote = ::write(descriptor, "+", 1);
            ::close(descriptor);
        }
    }
    // The number of helpers that reached their call, one byte each.
    std::uintmax_t started() const { return std::filesystem::file_size(path_); }
    // Runs in the helper: writes its process number instead.
    void record_process() const {
        // O_TRUNC drops any earlier bytes, so the file holds exactly this helper's pid_t, read
        // back raw by recorded_process.
        const int descriptor = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
        if (descriptor >= 0) {
            const pid_t process = ::getpid();
            [[maybe_unused]] const ssize_t wrote = ::write(descriptor, &process, sizeof process);
            ::close(descriptor);
        }
    }
    pid_t recorded_process() const {
        // If the helper has written nothing yet, the read extracts no bytes and 0 is returned.
        pid_t process = 0;
        std::ifstream(path_, std::ios::binary)
            .read(reinterpret_cast<char*>(&process), sizeof process);
        return process;
    }

  private:
    std::string path_;
};

// Eight more lanes than HELPER_PROCESS_CAP are added, and every helper hangs. The byte count shows
// that only the cap's worth of helpers ever started: the others were still waiting for a free slot
// when the 400ms deadline passed.
TEST(BoundedCalls, NoMoreHelpersAtOnceThanTheCap) {
    const StartedHelpers helpers;
    constexpr std::size_t LANES = HELPER_PROCESS_CAP + 8;
    const auto start = Clock::now();
    std::vector<std::size_t> hung;
    {
        BoundedCalls calls(start + 400ms);
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            hung.push_back(calls.add(
                [&helpers] {
                    helpers.count();
                    std::this_thread::sleep_for(24h);
                    return answering(0);
                },
                lane));
        }
        calls.start();
        for (const std::size_t call : hung) {
            EXPECT_FALSE(calls.wait(call));
        }
    }
    EXPECT_EQ(helpers.started(), HELPER_PROCESS_CAP);
    EXPECT_LT(Clock::now() - start, 2s);
}

// Three lanes beyond the cap each answer their lane number at once.
TEST(BoundedCalls, ALaneBeyondTheCapStartsWhenAHelperEnds) {
    BoundedCalls calls(Clock::now() + 2s);
    std::vector<std::size_t> quick;
    for (std::size_t lane = 0; lane < HELPER_PROCESS_CAP + 3; ++lane) {
        quick.push_back(calls.add([lane] { return answering(static_cast<int>(lane)); }, lane));
    }
    calls.start();
    // Waiting from the last lane down asks first for lanes that can only start after earlier
    // helpers end. Every answer must still arrive, which needs a freed slot to start a waiting
    // lane.
    for (std::size_t lane = quick.size(); lane-- > 0;) {
        const auto answer = calls.wait(quick[lane]);
        ASSERT_TRUE(answer) << lane;
        EXPECT_EQ(answer->result, static_cast<int>(lane));
    }
}

// Whether a process has ended: gone, or a zombie that nothing reaped yet.
bool ended(pid_t process) {
    // /proc/<pid>/stat reads "pid (comm) state ...", and comm may itself hold spaces or ')'. So
    // the state letter is taken two places after the last ')'; for "12 (a) b) Z 1" that is 'Z'. A
    // missing file means the process is gone.
    std::ifstream status("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(status, line)) {
        return true;
    }
    const std::size_t after_name = line.rfind(')');
    return after_name != std::string::npos && line.size() > after_name + 2 &&
           line[after_name + 2] == 'Z';
}

// The forked run starts a helper, waits for its pid, then SIGKILLs itself, so no destructor or
// exit code of the run gets to end the helper. The parent then allows about a second for the
// helper to end as well, either gone or a zombie.
TEST(BoundedCalls, AHelperDiesWithTheProcessThatStartedIt) {
    const StartedHelpers helpers;
    // A run that a signal ends while its helper is still at work: nothing of
    // the run's own end is left to kill the helper.
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        BoundedCalls calls(Clock::now() + 24h);
        const std::size_t call = calls.add(
            [&helpers] {
                helpers.record_process();
                std::this_thread::sleep_for(24h);
                return answering(0);
            },
            0);
        calls.start();
        // Polls for up to about a second until the helper has written its pid, so the SIGKILL
        // lands while the helper is mid-sleep.
        for (int tries = 0; tries < 1000 && helpers.recorded_process() == 0; ++tries) {
            std::this_thread::sleep_for(1ms);
        }
        ::kill(::getpid(), SIGKILL);
        calls.wait(call);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFSIGNALED(status));
    const pid_t helper = helpers.recorded_process();
    ASSERT_GT(helper, 0);
    for (int tries = 0; tries < 1000 && !ended(helper); ++tries) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(ended(helper));
    ::kill(helper, SIGKILL);  // should it still be there
}

// Where the kernel will not close a range of descriptors at once, what a
// helper holds: a descriptor above the soft limit must be closed too, and a
// helper that cannot list its descriptors makes no call.
struct RefusedClosing {
    const char* name;
    // Each entry pairs a system call with the errno the filter makes it fail with.
    std::vector<testing::RefusedCall> refused;
    // What the helper answers: the high descriptor closed, or no call made.
    enum { CLOSED, NOT_MADE } answer;
};

class RefusedClosings : public ::testing::TestWithParam<RefusedClosing> {};

// What the run in the child process saw, as its exit status.
enum RefusedOutcome { HIGH_CLOSED = 10, HIGH_OPEN, NOT_MADE, NO_FILTER, NO_SETUP };

// The child moves stderr to descriptor 50 and lowers the soft open-file limit to 20, putting 50
// above the limit. It then installs a filter that refuses the row's calls. The helper answers 1
// when descriptor 50 is closed, and the child's exit status carries the outcome back to the
// parent.
TEST_P(RefusedClosings, LeaveTheHelperNoDescriptor) {
    constexpr int HIGH = 50;
    const pid_t run = ::fork();
    ASSERT_GE(run, 0);
    if (run == 0) {
        // In a process of its own, since the filter stays with it.
        rlimit limit{};
        // dup2 must run before the limit is lowered, since dup2 fails with EBADF for a target at
        // or above RLIMIT_NOFILE.
        if (::dup2(STDERR_FILENO, HIGH) != HIGH || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::_exit(NO_SETUP);
        }
        // Only the soft limit changes; the hard limit read by getrlimit is written back as it was.
        limit.rlim_cur = 20;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            ::_exit(NO_SETUP);
        }
        if (!testing::refuse_calls(GetParam().refused)) {
            ::_exit(NO_FILTER);
        }
        BoundedCalls calls(Clock::now() + 2s);
        const std::size_t call =
            calls.add([] { return answering(::fcntl(HIGH, F_GETFD) == -1 ? 1 : 0); }, 0);
        calls.start();
        const auto answer = calls.wait(call);
        ::_exit(!answer ? NOT_MADE : answer->result == 1 ? HIGH_CLOSED : HIGH_OPEN);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(run, &status, 0), run);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NO_FILTER) {
        GTEST_SKIP() << "no seccomp filter to be had here";
    }
    // With close_range refused by ENOSYS or EPERM, descriptor 50 must still end up closed. With
    // getdents64 refused as well, the call must not be made at all and wait answers empty.
    EXPECT_EQ(WEXITSTATUS(status),
              GetParam().answer == RefusedClosing::CLOSED ? HIGH_CLOSED : NOT_MADE);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedClosings,
    ::testing::Values(
        RefusedClosing{"no_such_call", {{SYS_close_range, ENOSYS}}, RefusedClosing::CLOSED},
        RefusedClosing{"forbidden", {{SYS_close_range, EPERM}}, RefusedClosing::CLOSED},
        RefusedClosing{"nor_a_list_of_descriptors",
                       {{SYS_close_range, ENOSYS}, {SYS_getdents64, EPERM}},
                       RefusedClosing::NOT_MADE}),
    testing::RowName());

}  // namespace
}  // namespace drivlet
