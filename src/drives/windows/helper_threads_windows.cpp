// The helper threads that ask the drives, and the canceller that is started with them.
#include "drives/windows/helper_threads_windows.hpp"

#include <optional>
#include <vector>

namespace drivlet {
namespace {

// Marks an answer done and wakes the walk.
template <typename Mark>
void publish(Board& board, Mark mark) {
    const ExclusiveLock hold(board.lock);
    mark();
    ::WakeAllConditionVariable(&board.changed);
}

// Checked before every query: none is started once the budget is spent, so
// that no drive is asked for what nobody would wait for.
bool in_time(const Board& board) {
    return Clock::now() < board.deadline;
}

// Windows remembers a mapping it could not restore: the drive is not ready,
// and a volume query would only try to reconnect.
bool remembered_but_unreachable(const Win32Calls& calls, const DriveAnswer& drive) {
    const std::array<char16_t, 3> local = {drive.root[0], u':', u'\0'};
    std::array<char16_t, MAX_PATH> remote{};
    DWORD length = static_cast<DWORD>(remote.size());
    return calls.connection(wide(local.data()), wide(remote.data()), &length) ==
           ERROR_CONNECTION_UNAVAIL;
}

// A drive's queries in their order: its type, for a network drive its
// connection, then its volume. The last answer and the end of the helper
// thread's work on the drive are marked in one step, so that whoever sees the
// one sees the other.
void ask_drive(Board& board, DriveAnswer& drive, HelperSlot& self) {
    const auto finish = [&](auto mark) {
        publish(board, [&] {
            mark();
            self.at_work = false;
        });
    };
    if (!in_time(board)) {
        return finish([] {});
    }
    const UINT type = board.calls.drive_type(wide(drive.root.data()));
    const auto typed = [&] {
        drive.type_code = type;
        drive.type_done = true;
    };
    if (!in_time(board)) {
        return finish(typed);
    }
    publish(board, typed);
    if (type == DRIVE_REMOTE) {
        if (remembered_but_unreachable(board.calls, drive)) {
            return finish([&] { drive.volume_done = true; });
        }
        if (!in_time(board)) {
            return finish([] {});
        }
    }
    const BOOL found = ask_volume(board.calls, drive);
    finish([&] {
        drive.volume_found = found;
        drive.volume_done = true;
    });
}

// Waits at the gate, then takes the next drive in letter order that no helper
// has taken: none once every drive is taken or the deadline has passed.
std::optional<std::size_t> next_drive(Board& board, HelperSlot& self) {
    const ExclusiveLock hold(board.lock);
    if (!self.at_gate) {
        self.at_gate = true;
        ::WakeAllConditionVariable(&board.changed);
    }
    while (!board.gate_open) {
        ::SleepConditionVariableSRW(&board.changed, &board.lock, INFINITE, 0);
    }
    if (board.taken == board.queued || !in_time(board)) {
        return std::nullopt;
    }
    self.at_work = true;
    return board.queue[board.taken++];
}

}  // namespace

Board::~Board() {
    for (std::size_t slot = 0; slot < helper_count; ++slot) {
        ::CloseHandle(helpers[slot].thread);
    }
}

BOOL ask_volume(const Win32Calls& calls, DriveAnswer& drive) {
    return calls.volume_information(wide(drive.root.data()), wide(drive.volume_name.data()),
                                    NAME_BUFFER_UNITS, &drive.serial, &drive.max_component_length,
                                    &drive.flags, wide(drive.file_system_name.data()),
                                    NAME_BUFFER_UNITS);
}

DWORD WINAPI serve_drives(LPVOID start) {
    const std::unique_ptr<BoardThreadStart> owned(static_cast<BoardThreadStart*>(start));
    Board& board = *owned->board;
    HelperSlot& self = board.helpers[owned->slot];
    ::SetThreadErrorMode(DRIVE_QUERY_ERROR_MODE, nullptr);
    while (const std::optional<std::size_t> index = next_drive(board, self)) {
        ask_drive(board, board.drives[*index], self);
    }
    return 0;
}

DWORD WINAPI cancel_stuck_helpers(LPVOID start) {
    const std::unique_ptr<BoardThreadStart> owned(static_cast<BoardThreadStart*>(start));
    Board& board = *owned->board;
    std::vector<HANDLE> stuck;
    {
        const ExclusiveLock hold(board.lock);
        while (!board.walk_over) {
            ::SleepConditionVariableSRW(&board.changed, &board.lock, INFINITE, 0);
        }
        for (std::size_t slot = 0; slot < board.helper_count; ++slot) {
            if (board.helpers[slot].at_work) {
                stuck.push_back(board.helpers[slot].thread);
            }
        }
    }
    // The handles are the board's, which this thread holds on to.
    for (const HANDLE thread : stuck) {
        board.calls.cancel_io(thread);
    }
    return 0;
}

}  // namespace drivlet
