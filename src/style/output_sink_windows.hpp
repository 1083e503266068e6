#pragma once

#include <windows.h>

#include "style/output_sink.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// The console writer's one system call, replaceable so that its answers can
// be tried.
using WriteConsoleCall = BOOL(WINAPI*)(HANDLE, const void*, DWORD, LPDWORD, LPVOID);

// Writes UTF-8 text to a console as UTF-16; the reason when it could not.
std::optional<std::string> write_console(HANDLE console, std::string_view bytes,
                                         WriteConsoleCall write = ::WriteConsoleW);

// The system's text for an error code, in UTF-8 whatever the code page, with
// no line break or full stop at its end.
std::string system_error_text(DWORD code);

}  // namespace drivlet
