// The terminal test of standard output on Windows.
#include <windows.h>

#include <array>

#include "style/terminal/terminal.hpp"
#include "style/terminal/terminal_pipe.hpp"

namespace drivlet {

bool stdout_is_terminal() {
    const HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // A console opened for writing only (`drivlet > CON`) fails here and
    // gets no colour, though its text still arrives as characters.
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        return true;
    }
    if (::GetFileType(handle) != FILE_TYPE_PIPE) {
        return false;
    }
    // MSYS and Cygwin terminals are pipes; their names tell them apart.
    // The reply starts with a 4-byte length: the buffer is aligned for it.
    alignas(FILE_NAME_INFO) std::array<unsigned char, PIPE_NAME_REPLY_BYTES> reply{};
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, reply.data(),
                                        static_cast<DWORD>(reply.size()))) {
        return false;
    }
    return is_terminal_pipe_reply(reply);
}

}  // namespace drivlet
