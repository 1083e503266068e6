// The helper threads that ask one drive each, and what they share with the walk.
#include "drives/windows/helper_threads_windows.hpp"

namespace drivlet {
namespace {

// Marks an answer done and wakes the walk.
template <typename Mark>
void publish(Board& board, Mark mark) {
    const ExclusiveLock hold(board.lock);
    mark();
    ::WakeAllConditionVariable(&board.changed);
}

bool still_wanted(Board& board, const DriveAnswer& drive) {
    const ExclusiveLock hold(board.lock);
    return !drive.abandoned;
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

}  // namespace

BOOL ask_volume(const Win32Calls& calls, DriveAnswer& drive) {
    return calls.volume_information(wide(drive.root.data()), wide(drive.volume_name.data()),
                                    NAME_BUFFER_UNITS, &drive.serial, &drive.max_component_length,
                                    &drive.flags, wide(drive.file_system_name.data()),
                                    NAME_BUFFER_UNITS);
}

DWORD WINAPI answer_drive(LPVOID start) {
    const std::unique_ptr<HelperStart> owned(static_cast<HelperStart*>(start));
    Board& board = *owned->board;
    DriveAnswer& drive = board.drives[owned->index];
    ::SetThreadErrorMode(DRIVE_QUERY_ERROR_MODE, nullptr);
    const UINT type = board.calls.drive_type(wide(drive.root.data()));
    publish(board, [&] {
        drive.type_code = type;
        drive.type_done = true;
    });
    const bool unreachable = type == DRIVE_REMOTE && still_wanted(board, drive) &&
                             remembered_but_unreachable(board.calls, drive);
    const BOOL found = !unreachable && still_wanted(board, drive) && ask_volume(board.calls, drive);
    publish(board, [&] {
        drive.volume_found = found;
        drive.volume_done = true;
    });
    return 0;
}

DWORD WINAPI cancel_helpers(LPVOID start) {
    const std::unique_ptr<Cancelling> owned(static_cast<Cancelling*>(start));
    for (const HANDLE thread : owned->threads) {
        owned->cancel_io(thread);
        ::CloseHandle(thread);
    }
    return 0;
}

}  // namespace drivlet
