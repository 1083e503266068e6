// Starts a program under a name of our choosing, as a crafted link or a
// launcher could, and passes on its standard output and status. The name is
// hostile on purpose: an escape sequence that sets the window title, a bell,
// one that clears the screen, and a right-to-left override.
// Usage: start_named PROGRAM ARGUMENT...
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: start_named PROGRAM ARGUMENT...\n", stderr);
        return 2;
    }
    std::wstring command = L"\x1b]0;owned\x07\x1b[2Jdriv\x202Elet";
    for (int i = 2; i < argc; ++i) {
        command += L' ';
        command += argv[i];
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(argv[1], command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fputs("start_named: cannot start the program\n", stderr);
        return 2;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    ::GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
