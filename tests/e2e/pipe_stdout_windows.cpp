// Runs a command with its standard output on a named pipe of a chosen name, as
// MSYS and Cygwin terminals hand theirs to a program, and copies what arrives
// to this program's own standard output. Usage: pipe_stdout NAME COMMAND-LINE
#include <windows.h>

#include <cstdio>
#include <string>

#include "launch_windows.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: pipe_stdout NAME COMMAND-LINE\n", stderr);
        return 2;
    }
    const std::string path = std::string("\\\\.\\pipe\\") + argv[1];
    const HANDLE server = ::CreateNamedPipeA(path.c_str(), PIPE_ACCESS_INBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE client =
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE || client == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "pipe_stdout: cannot make %s\n", path.c_str());
        return 2;
    }
    PROCESS_INFORMATION process{};
    if (!drivlet::testing::start_with_output("pipe_stdout", argv[2], client, process)) {
        return 2;
    }
    ::CloseHandle(client);
    char buffer[4096];
    DWORD got = 0;
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    while (::ReadFile(server, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD written = 0;
        ::WriteFile(out, buffer, got, &written, nullptr);
    }
    return drivlet::testing::exit_status(process);
}
