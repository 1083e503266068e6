// Starting drivlet.exe under Wine with a standard output of the test's choosing.
#pragma once
// Starting a command line with a standard output of the launcher's choosing,
// and waiting for its status: what the Wine suite's launchers share.

#include <windows.h>

#include <cstdio>
#include <string>

namespace drivlet::testing {

// Starts the command with `output` as its standard output and this process's
// other standard handles; on failure says so under the launcher's name.
inline bool start_with_output(const char* launcher, std::string command, HANDLE output,
                              PROCESS_INFORMATION& process) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    process = {};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "%s: cannot start %s\n", launcher, command.c_str());
        return false;
    }
    return true;
}

// Waits for the process to end and gives its exit status.
inline int exit_status(const PROCESS_INFORMATION& process) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    ::GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}

}  // namespace drivlet::testing
