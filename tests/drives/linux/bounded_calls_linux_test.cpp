// Calls bounded by one deadline: in line, or by capped helper processes, one per lane.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "drives/linux/bounded_calls_linux.hpp"

namespace drivlet {
namespace {

using namespace std::chrono_literals;
using Clock = BoundedCalls::Clock;

CallAnswer answering(int result) {
    CallAnswer answer;
    answer.result = result;
    return answer;
}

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
    const auto process = [] { return answering(static_cast<int>(::getpid())); };
    const std::size_t first = calls.add(process, 5);
    const std::size_t other_lane = calls.add(process, 9);
    const std::size_t second = calls.add(process, 5);
    calls.start();
    const int helper = calls.wait(first)->result;
    EXPECT_NE(helper, ::getpid());
    EXPECT_EQ(calls.wait(second)->result, helper);
    EXPECT_NE(calls.wait(other_lane)->result, helper);
}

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
        const int descriptor = ::open(path_.c_str(), O_WRONLY | O_APPEND);
        if (descriptor >= 0) {
            [[maybe_unused]] const ssize_t wrote = ::write(descriptor, "+", 1);
            ::close(descriptor);
        }
    }
    std::uintmax_t started() const { return std::filesystem::file_size(path_); }

  private:
    std::string path_;
};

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

TEST(BoundedCalls, ALaneBeyondTheCapStartsWhenAHelperEnds) {
    BoundedCalls calls(Clock::now() + 2s);
    std::vector<std::size_t> quick;
    for (std::size_t lane = 0; lane < HELPER_PROCESS_CAP + 3; ++lane) {
        quick.push_back(calls.add([lane] { return answering(static_cast<int>(lane)); }, lane));
    }
    calls.start();
    for (std::size_t lane = quick.size(); lane-- > 0;) {
        const auto answer = calls.wait(quick[lane]);
        ASSERT_TRUE(answer) << lane;
        EXPECT_EQ(answer->result, static_cast<int>(lane));
    }
}

}  // namespace
}  // namespace drivlet
