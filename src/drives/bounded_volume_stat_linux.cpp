/*
 * Asks for a volume's statvfs numbers through one detached helper thread, so that a hung file
 * system costs a query no more than its timeout. query posts a path in the shared Channel and
 * waits for the answer; serve, on the helper thread, takes each request, makes the call without
 * the lock held and posts the result. On a timeout the Channel is closed and dropped, so the next
 * query starts a fresh thread, while the stuck thread keeps its own shared_ptr to the old Channel.
 */
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "drives/mounts_linux.hpp"

namespace drivlet {

struct BoundedVolumeStat::Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> request;
    bool answered = false;
    bool closed = false;
    int result = -1;
    struct statvfs status {};
};

BoundedVolumeStat::BoundedVolumeStat(VolumeStat volume_stat, std::chrono::milliseconds timeout)
    : volume_stat_(std::move(volume_stat)), timeout_(timeout) {}

BoundedVolumeStat::~BoundedVolumeStat() {
    close();
}

std::optional<struct statvfs> BoundedVolumeStat::query(const std::string& path) {
    if (!channel_) {
        channel_ = std::make_shared<Channel>();
        try {
            // The thread gets its own copy of the shared_ptr, so the Channel outlives this object
            // for as long as a stuck call keeps the thread.
            std::thread(serve, channel_, volume_stat_).detach();
        } catch (const std::system_error&) {
            // No thread to be had: ask directly, without the bound.
            channel_.reset();
            struct statvfs status {};
            return volume_stat_(path.c_str(), &status) == 0 ? std::optional(status) : std::nullopt;
        }
    }
    std::unique_lock lock(channel_->mutex);
    channel_->request = path;
    channel_->answered = false;
    channel_->changed.notify_all();
    // One condition variable carries both directions, which is why notify_all is used; the
    // predicate lets a wake-up meant for the helper go by.
    if (!channel_->changed.wait_for(lock, timeout_, [this] { return channel_->answered; })) {
        lock.unlock();
        close();
        return std::nullopt;
    }
    return channel_->result == 0 ? std::optional(channel_->status) : std::nullopt;
}

void BoundedVolumeStat::serve(std::shared_ptr<Channel> channel, VolumeStat volume_stat) {
    std::unique_lock lock(channel->mutex);
    for (;;) {
        channel->changed.wait(lock, [&channel] { return channel->request || channel->closed; });
        if (channel->closed) {
            return;
        }
        // The request is taken out and reset so that the loop waits for the next one instead of
        // serving this path again.
        const std::string path = std::move(*channel->request);
        channel->request.reset();
        lock.unlock();
        struct statvfs status {};
        const int result = volume_stat(path.c_str(), &status);
        lock.lock();
        channel->result = result;
        channel->status = status;
        channel->answered = true;
        channel->changed.notify_all();
    }
}

void BoundedVolumeStat::close() {
    if (channel_) {
        const std::lock_guard lock(channel_->mutex);
        channel_->closed = true;
        channel_->changed.notify_all();
    }
    channel_.reset();
}

}  // namespace drivlet
