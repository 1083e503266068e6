// The helper threads that ask one drive each, and the board they share with the walk.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "drives/wide_text.hpp"
#include "drives/windows/win32_calls_windows.hpp"

namespace drivlet {

// The error mode each helper sets before its first query: an empty drive then
// fails the query instead of opening the system's "There is no disk in the
// drive" dialog, which would hold the drive's answer until clicked.
inline constexpr UINT DRIVE_QUERY_ERROR_MODE = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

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

// One drive's queries and what they answered. The helper writes the answers
// and then marks them done under the board's lock; the walk reads an answer
// only once it saw it marked.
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
    // Past the deadline: the helper starts no further query.
    bool abandoned = false;
};

// Shared by the walk and its helpers: a helper stuck in a call keeps it alive
// after the walk has moved on.
struct Board {
    explicit Board(const Win32Calls& system) : calls(system) {}

    Win32Calls calls;
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    std::array<DriveAnswer, 26> drives;
};

struct HelperStart {
    std::shared_ptr<Board> board;
    std::size_t index = 0;
};

// The helpers whose I/O is to be cancelled; owned by whoever cancels it.
struct Cancelling {
    BOOL(WINAPI* cancel_io)(HANDLE thread);
    std::vector<HANDLE> threads;
};

// Asks the volume of the drive at its root into its buffers: nonzero when
// the volume answered. The volume fields are the caller's until it is marked
// done.
BOOL ask_volume(const Win32Calls& calls, DriveAnswer& drive);

// A helper's thread routine: asks its drive, with the quiet error mode set
// first, and publishes each answer on the board. Takes a HelperStart it owns.
DWORD WINAPI answer_drive(LPVOID start);

// Cancels the pending I/O of the helpers and closes their handles. Takes a
// Cancelling it owns.
DWORD WINAPI cancel_helpers(LPVOID start);

}  // namespace drivlet
