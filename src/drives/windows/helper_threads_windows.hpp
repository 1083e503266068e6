// The helper threads that ask the drives, the board they share with the walk, and their gate.
#pragma once

#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "drives/wide_text.hpp"
#include "drives/windows/win32_calls_windows.hpp"

namespace drivlet {

// The error mode each helper thread sets before its first query: an empty
// drive then fails the query instead of opening the system's "There is no disk
// in the drive" dialog, which would hold the drive's answer until clicked.
inline constexpr UINT DRIVE_QUERY_ERROR_MODE = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

using Clock = std::chrono::steady_clock;

// Holds an SRW lock exclusively for its lifetime.
class ExclusiveLock {
  public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { ::AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ::ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

  private:
    SRWLOCK& lock_;
};

// One drive's queries and what they answered. The helper thread writes the
// answers and then marks them done under the board's lock; the walk reads an
// answer only once it saw it marked. A query that was never made is never
// marked.
struct DriveAnswer {
    std::array<char16_t, 4> root{};
    bool type_done = false;
    UINT type_code = DRIVE_UNKNOWN;
    bool volume_done = false;
    BOOL volume_found = FALSE;
    std::array<char16_t, NAME_BUFFER_UNITS> volume_name{};
    std::array<char16_t, NAME_BUFFER_UNITS> file_system_name{};
    DWORD serial = 0;
    DWORD max_component_length = 0;
    DWORD flags = 0;
};

// One helper thread as the others see it.
struct HelperSlot {
    HANDLE thread = nullptr;
    bool at_gate = false;  // started up: no system call of its own is left before a drive's
    bool at_work = false;  // asking a drive: the one whose I/O a cancel is for
};

// Shared by the walk, its helper threads and the canceller: a helper thread
// stuck in a call keeps it alive after the walk has moved on. Closes the
// helpers' handles when the last of them lets go of it.
struct Board {
    Board(const Win32Calls& system, Clock::time_point end) : calls(system), deadline(end) {}
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    Win32Calls calls;
    // No query is started at or after it.
    Clock::time_point deadline;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    std::array<DriveAnswer, 26> drives;
    // The drives the helpers ask, in letter order, and how many are taken.
    std::array<std::uint8_t, 26> queue{};
    std::size_t queued = 0;
    std::size_t taken = 0;
    std::array<HelperSlot, 26> helpers;
    std::size_t helper_count = 0;
    // Opened once every helper thread is at it, or at the deadline.
    bool gate_open = false;
    // The walk is done: what is still at work is cancelled.
    bool walk_over = false;
};

// What a thread started on the board is given, and owns.
struct BoardThreadStart {
    std::shared_ptr<Board> board;
    std::size_t slot = 0;  // a helper thread's own; the canceller has none
};

// Asks the volume of the drive at its root into its buffers: nonzero when
// the volume answered. The volume fields are the caller's until it is marked
// done.
BOOL ask_volume(const Win32Calls& calls, DriveAnswer& drive);

// A helper thread's routine: waits at the gate, then, with the quiet error
// mode set, asks the next drive that no helper has taken, and the next, until
// none is left or the deadline has passed; each answer goes on the board.
// Takes a BoardThreadStart.
DWORD WINAPI serve_drives(LPVOID start);

// The canceller's routine, started with the helper threads: once the walk is
// over, cancels the pending I/O of every helper still at work (a network open
// is cancellable). A cancel may itself wait until the device lets go, so it
// is no thread's but this one's. Takes a BoardThreadStart.
DWORD WINAPI cancel_stuck_helpers(LPVOID start);

}  // namespace drivlet
