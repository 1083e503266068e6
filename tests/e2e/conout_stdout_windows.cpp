// Runs a command with its standard output on the console opened for writing
// only, as cmd.exe hands it over for `> CON`: a handle whose mode cannot be
// read. Usage: conout_stdout COMMAND-LINE
#include <windows.h>

#include <cstdio>
#include <string>

#include "launch_windows.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: conout_stdout COMMAND-LINE\n", stderr);
        return 2;
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                      OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || ::GetConsoleMode(console, &mode)) {
        std::fputs("conout_stdout: no write-only console handle\n", stderr);
        return 2;
    }
    PROCESS_INFORMATION process{};
    if (!drivlet::testing::start_with_output("conout_stdout", argv[1], console, process)) {
        return 2;
    }
    return drivlet::testing::exit_status(process);
}
