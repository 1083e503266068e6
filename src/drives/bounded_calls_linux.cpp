#include "drives/bounded_calls_linux.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace drivlet {
namespace {

std::atomic<int> calls_running{0};

}  // namespace

struct BoundedCalls::State {
    explicit State(Clock::time_point until) : deadline(until) {}

    Clock::time_point deadline;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<bool> finished;
    std::map<std::size_t, std::deque<std::pair<std::size_t, std::function<void()>>>> lanes;
    bool closed = false;
};

namespace {

void serve_lane(std::shared_ptr<BoundedCalls::State> state, std::size_t lane) {
    std::unique_lock lock(state->mutex);
    auto& queue = state->lanes[lane];
    for (;;) {
        state->changed.wait(lock, [&] { return state->closed || !queue.empty(); });
        if (state->closed) {
            return;
        }
        auto [id, call] = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        ++calls_running;
        call();
        --calls_running;
        lock.lock();
        state->finished[id] = true;
        state->changed.notify_all();
    }
}

}  // namespace

BoundedCalls::BoundedCalls(Clock::time_point deadline)
    : state_(std::make_shared<State>(deadline)) {}

BoundedCalls::~BoundedCalls() {
    const std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
}

std::size_t BoundedCalls::start(std::size_t lane, std::function<void()> call) {
    std::unique_lock lock(state_->mutex);
    const std::size_t id = state_->finished.size();
    state_->finished.push_back(false);
    const auto [queue, new_lane] = state_->lanes.try_emplace(lane);
    queue->second.emplace_back(id, std::move(call));
    if (new_lane) {
        try {
            std::thread(serve_lane, state_, lane).detach();
        } catch (const std::system_error&) {
            // No thread to be had: answer in line, without the bound.
            auto pending = std::move(queue->second);
            state_->lanes.erase(queue);
            lock.unlock();
            for (auto& [queued, queued_call] : pending) {
                queued_call();
                const std::lock_guard relock(state_->mutex);
                state_->finished[queued] = true;
            }
            return id;
        }
    }
    state_->changed.notify_all();
    return id;
}

bool BoundedCalls::wait(std::size_t call) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_until(lock, state_->deadline,
                                      [&] { return state_->finished[call]; });
}

bool bounded_calls_left_running() {
    return calls_running > 0;
}

}  // namespace drivlet
