// Calls bounded by one deadline: in line when they cannot hang, by helper processes when they may.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_map>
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

// The most helper processes at work at once. A helper whose request a FUSE
// server has read stays in the kernel until the server answers, whatever
// signal it gets: each such one holds a process slot of the user and kernel
// memory after the run has ended, so a run may leave no more than this many
// behind. More than the letters, so that every lettered drive that may hang
// can have a helper of its own even when a few others took theirs first.
inline constexpr std::size_t HELPER_PROCESS_CAP = 32;

// Calls bounded by one shared deadline, so that five dead shares cost the run
// one wait, not five, and no call is made once it has passed.
//
// A call that cannot hang (a kernel file system on a block device, a RAM
// disk) is made in line. A call that may hang (a share, a FUSE file system, a
// path beneath one) is made by a helper process that holds none of the
// standard streams: the kernel does not let a thread leave a FUSE request
// that its server has read, and a process cannot finish exiting while one of
// its threads is in there, but a helper process can be left behind. The calls
// beneath one mount that may hang share its lane: one helper process makes
// them one after another, since if that mount hangs they all would. When the
// budget is spent the run ends, and a helper stuck in the kernel holds up
// neither the run nor a pipeline reading it. Without a process to be had, a
// call that may hang is not made at all.
//
// A helper is killed when the run ends, and when the process that started it
// dies of any cause; it makes no call unless both are sure and it holds no
// descriptor but its answer pipe. One that a FUSE server keeps in the kernel
// outlives even SIGKILL, until the server answers or the connection is
// aborted.
class BoundedCalls {
  public:
    using Clock = std::chrono::steady_clock;
    // Runs in line, or in the helper process, between fork and _exit: there
    // only async-signal-safe calls, since the parent may have threads, and
    // nothing allocated.
    using Call = std::function<CallAnswer()>;

    explicit BoundedCalls(Clock::time_point deadline) : deadline_(deadline) {}
    // Helpers that have not answered are killed; one stuck in the kernel is
    // left to it.
    ~BoundedCalls();
    BoundedCalls(const BoundedCalls&) = delete;
    BoundedCalls& operator=(const BoundedCalls&) = delete;

    // Adds a call, to be made in line when it has no lane, or else by the
    // helper process of its lane after the calls added to that lane before
    // it. Returns the call's number.
    std::size_t add(Call call, std::optional<std::size_t> lane);

    // Starts the helper processes, as many as HELPER_PROCESS_CAP allows, then
    // makes the calls in line; nothing once the deadline has passed. A lane
    // beyond the cap starts when a helper ends, within the deadline.
    void start();

    // The call's answer, waiting for it until the deadline at most; nothing
    // when it was not made, failed to answer, or answered too late.
    std::optional<CallAnswer> wait(std::size_t call);

  private:
    struct Pending {
        Call call;
        std::optional<std::size_t> helper;  // index into helpers_; none: in line
        std::optional<CallAnswer> answer;
    };

    enum class HelperState { WAITING, RUNNING, ENDED };

    // One lane: its calls, and the helper process that makes them.
    struct Helper {
        std::vector<std::size_t> calls;
        HelperState state = HelperState::WAITING;
        pid_t process = -1;
        int pipe = -1;  // the answers come here
        std::vector<char> received;
    };

    void start_helpers();
    void start_helper(Helper& helper);
    // Takes the answers that came by the deadline (at once, when it has
    // passed); false when none came.
    bool take_answers();
    void read_answers(Helper& helper);
    void end(Helper& helper);

    Clock::time_point deadline_;
    std::vector<Pending> calls_;
    std::vector<Helper> helpers_;
    std::unordered_map<std::size_t, std::size_t> helper_of_lane_;
    std::size_t running_ = 0;
};

}  // namespace drivlet
