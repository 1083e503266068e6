// Calls bounded by one deadline: in line, or in helper processes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <thread>

#include "drives/bounded_calls_linux.hpp"

namespace drivlet {
namespace {

using namespace std::chrono_literals;
using Clock = BoundedCalls::Clock;

// Builds an answer that carries only the given result; every other field keeps CallAnswer's
// default.
CallAnswer answering(int result) {
    CallAnswer answer;
    answer.result = result;
    return answer;
}

// The in-line call runs in this process; the helper call runs in a separate process. Both return
// an index that wait uses to fetch that call's answer.
TEST(BoundedCalls, InLineCallsAreMadeHereAndHelperCallsElsewhere) {
    BoundedCalls calls(Clock::now() + 2s);
    int made_here = 0;
    const std::size_t in_line = calls.in_line([&made_here] {
        ++made_here;
        return answering(7);
    });
    const std::size_t in_helper = calls.in_helper([&made_here] {
        ++made_here;  // in the helper's own copy of this process
        return answering(8);
    });
    EXPECT_EQ(calls.wait(in_line)->result, 7);
    EXPECT_EQ(calls.wait(in_helper)->result, 8);
    // Only the in-line increment reaches this process's counter, so a count of 2 would mean the
    // helper's callable ran here.
    EXPECT_EQ(made_here, 1);
}

// F_GETFD returns -1 on a descriptor that is not open, so the helper counts how many of the three
// standard streams it still holds and reports that count.
TEST(BoundedCalls, AHelperHoldsNoneOfTheStandardStreams) {
    BoundedCalls calls(Clock::now() + 2s);
    const std::size_t call = calls.in_helper([] {
        int open_streams = 0;
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            open_streams += ::fcntl(stream, F_GETFD) != -1 ? 1 : 0;
        }
        return answering(open_streams);
    });
    const auto answer = calls.wait(call);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, 0);
}

// With the deadline already 1 ms in the past, neither kind of call may run, and wait returns an
// empty answer for both.
TEST(BoundedCalls, NothingIsMadeOnceTheDeadlineHasPassed) {
    BoundedCalls calls(Clock::now() - 1ms);
    bool made = false;
    const std::size_t in_line = calls.in_line([&made] {
        made = true;
        return answering(0);
    });
    const std::size_t in_helper = calls.in_helper([] { return answering(0); });
    EXPECT_FALSE(made);
    EXPECT_FALSE(calls.wait(in_line));
    EXPECT_FALSE(calls.wait(in_helper));
}

// Five helpers sleep for a day. If each wait spent the full budget on its own, the test would take
// 5 × 300 ms = 1500 ms. Sharing one deadline keeps it near 300 ms, under the 900 ms bound.
TEST(BoundedCalls, HelpersThatNeverAnswerShareOneWait) {
    constexpr auto BUDGET = 300ms;
    const auto start = Clock::now();
    BoundedCalls calls(start + BUDGET);
    std::vector<std::size_t> started;
    for (int i = 0; i < 5; ++i) {
        started.push_back(calls.in_helper([] {
            std::this_thread::sleep_for(24h);
            return answering(0);
        }));
    }
    for (const std::size_t call : started) {
        EXPECT_FALSE(calls.wait(call));
    }
    EXPECT_LT(Clock::now() - start, 3 * BUDGET);
}

}  // namespace
}  // namespace drivlet
