// Windows output: the console writer, the console's guard, UTF-8 error texts.
#pragma once

#include <windows.h>

#include "style/terminal/console_mode.hpp"
#include "style/terminal/output_sink.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// The console writer's one system call, replaceable so that its answers can
// be tried.
using WriteConsoleCall = BOOL(WINAPI*)(HANDLE, const void*, DWORD, LPDWORD, LPVOID);

struct ConsoleWrite {
    // Why the write stopped short, when it did.
    std::optional<std::string> failure;
    // The first call took nothing: the handle is no console at all.
    bool refused_outright = false;
};

// Writes UTF-8 text to a console as UTF-16.
ConsoleWrite write_console(HANDLE console, std::string_view bytes,
                           WriteConsoleCall write = ::WriteConsoleW);

// The process's console, whose lock every console write of standard output
// and standard error takes; its mode is that of standard output.
ConsoleGuard& standard_console();

// The system's text for an error code, in UTF-8 whatever the code page, with
// no line break or full stop at its end.
std::string system_error_text(DWORD code);

// A message without the line ends, blanks and full stop (in any script) at
// its end, to stand inside a sentence of ours.
std::string without_closing_stop(std::string message);

}  // namespace drivlet
