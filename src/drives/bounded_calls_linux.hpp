#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <sys/statvfs.h>
#include <sys/types.h>

namespace drivlet {

// What a bounded call answers: its result (0 for success) and, for a volume
// query, the volume's numbers.
struct CallAnswer {
    int result = -1;
    struct statvfs status {};
};

// Calls bounded by one shared deadline, so that five dead shares cost the run
// one wait, not five, and no call is made once it has passed.
//
// A call that cannot hang (a kernel file system on a block device, a RAM
// disk) is made at once, in line. A call that may hang (a share, a FUSE file
// system, a path beneath one) is made by a helper process that holds none of
// the standard streams: the kernel does not let a thread leave a FUSE request
// that its server has read, and a process cannot finish exiting while one of
// its threads is in there, but a helper process can be left behind. When the
// budget is spent the run ends, and a helper stuck in the kernel holds up
// neither the run nor a pipeline reading it. Without a process to be had, a
// call that may hang is not made at all.
class BoundedCalls {
  public:
    using Clock = std::chrono::steady_clock;
    // Runs in the helper process, between fork and _exit: only async-signal-
    // safe calls, since the parent may have threads, and nothing allocated.
    using Call = std::function<CallAnswer()>;

    explicit BoundedCalls(Clock::time_point deadline) : deadline_(deadline) {}
    // Helpers that have not answered are killed; one stuck in the kernel is
    // left to it.
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls&) = delete;
    BoundedCalls& operator=(const BoundedCalls&) = delete;

    // Makes a call that cannot hang, now, unless the deadline has passed.
    std::size_t in_line(const Call& call);

    // Starts a call that may hang in a helper process of its own, unless the
    // deadline has passed.
    std::size_t in_helper(const Call& call);

    // The call's answer, waiting for it until the deadline at most; nothing
    // when it was not made, failed to answer, or answered too late.
    std::optional<CallAnswer> wait(std::size_t call);

  private:
    struct Pending {
        std::optional<CallAnswer> answer;
        int pipe = -1;  // the helper's answer comes here
        pid_t helper = -1;
    };

    void reap(Pending& pending);

    Clock::time_point deadline_;
    std::vector<Pending> calls_;
};

}  // namespace drivlet
