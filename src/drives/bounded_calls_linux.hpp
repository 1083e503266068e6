#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace drivlet {

// Runs calls that may never return (statvfs on a dead share, anything on a
// hung FUSE server) on helper threads, all bounded by one shared deadline, so
// that five dead shares cost the run one wait, not five.
class BoundedCalls {
  public:
    using Clock = std::chrono::steady_clock;

    explicit BoundedCalls(Clock::time_point deadline);
    // Lets the helpers end once they are free; one may be stuck in a call.
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls&) = delete;
    BoundedCalls& operator=(const BoundedCalls&) = delete;

    // Queues a call on a lane: the calls of one lane run one after another on
    // the lane's own helper thread, and lanes run side by side. The call must
    // keep what it writes alive itself: it may outlive this object.
    std::size_t start(std::size_t lane, std::function<void()> call);

    // Waits for a call until the deadline; true when it returned in time.
    bool wait(std::size_t call);

    // Shared with the helper threads, which may outlive this object.
    struct State;

  private:
    std::shared_ptr<State> state_;
};

// Whether a call of this process is still running: the process must then end
// without waiting for its threads, since a thread stuck in the kernel never
// stops (leak checkers that stop every thread at exit would wait forever).
bool bounded_calls_left_running();

}  // namespace drivlet
