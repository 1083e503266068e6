// Whether the program was started by a double-click, and what it then writes.
#pragma once

#include <cstdint>
#include <string_view>

namespace drivlet {

// The one line a double-clicked run writes after its output, before it waits.
inline constexpr std::string_view CLOSE_PROMPT = "Press any key to close this window.\n";

// The program that starts what is double-clicked.
inline constexpr std::string_view DOUBLE_CLICK_PARENT = "explorer.exe";

// A double-click gives the program a console window of its own, which closes
// with it: it is then the only process on its console, its parent is the
// shell, and it reads from that console. A shell, ssh, a pipe, a redirection
// or a test harness fails at least one of these, and must never be made to
// wait. The parent's name is whatever the process list gives, with or
// without a folder, in any letter case.
bool started_by_double_click(std::uint32_t console_processes, std::string_view parent_name,
                             bool input_is_console);

}  // namespace drivlet
