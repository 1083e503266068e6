// What a run sets up and undoes on Windows: console mode, Ctrl+C, double-click.
#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/double_click.hpp"
#include "app/process.hpp"
#include "style/terminal/output_sink_windows.hpp"
#include "style/terminal/output_stream.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

// Keys that only change another key, or move to another window (Alt+Tab):
// pressing them does not close the window.
constexpr std::array<WORD, 8> KEYS_THAT_DO_NOT_CLOSE = {
    VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN, VK_CAPITAL, VK_NUMLOCK, VK_SCROLL,
};

// Ctrl+C, Ctrl+Break and a closing window end the process from a thread of
// their own: the console gets its mode back, then the default handling ends
// the process as it always does.
BOOL WINAPI stop_on_break(DWORD) {
    standard_console().stop_for_break();
    return FALSE;
}

// The name of the program that started this one, or nothing.
std::string parent_process_name() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return {};
    }
    const DWORD self = ::GetCurrentProcessId();
    DWORD parent = 0;
    std::u16string parent_name;
    // Two passes: the parent may come before this process in the list.
    for (int pass = 0; pass < 2; ++pass) {
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
             more = ::Process32NextW(snapshot, &entry)) {
            if (pass == 0 && entry.th32ProcessID == self) {
                parent = entry.th32ParentProcessID;
            } else if (pass == 1 && parent != 0 && entry.th32ProcessID == parent) {
                parent_name = reinterpret_cast<const char16_t*>(entry.szExeFile);
            }
        }
    }
    ::CloseHandle(snapshot);
    return utf16_to_utf8(parent_name);
}

// Whether a thread besides this one is still in the process. When the list
// cannot be had, one may be.
bool other_threads_left() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return true;
    }
    const DWORD self = ::GetCurrentProcessId();
    const DWORD this_thread = ::GetCurrentThreadId();
    bool found = false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more && !found;
         more = ::Thread32Next(snapshot, &entry)) {
        found = entry.th32OwnerProcessID == self && entry.th32ThreadID != this_thread;
    }
    ::CloseHandle(snapshot);
    return found;
}

bool is_console_input(HANDLE input) {
    DWORD mode = 0;
    return input != nullptr && input != INVALID_HANDLE_VALUE && ::GetConsoleMode(input, &mode);
}

bool window_of_its_own() {
    std::array<DWORD, 1> processes{};
    const DWORD count = ::GetConsoleProcessList(processes.data(), 1);
    const bool input_is_console = is_console_input(::GetStdHandle(STD_INPUT_HANDLE));
    // The process list is asked for only when the console is ours alone.
    const std::string parent =
        count == 1 && input_is_console ? parent_process_name() : std::string();
    return started_by_double_click(count, parent, input_is_console);
}

// Keys pressed while the output was written do not count.
void wait_for_a_key(HANDLE input) {
    ::FlushConsoleInputBuffer(input);
    INPUT_RECORD record{};
    DWORD got = 0;
    while (::ReadConsoleInputW(input, &record, 1, &got)) {
        if (got == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            std::ranges::find(KEYS_THAT_DO_NOT_CLOSE, record.Event.KeyEvent.wVirtualKeyCode) ==
                KEYS_THAT_DO_NOT_CLOSE.end()) {
            return;
        }
    }
}

}  // namespace

// In place from the start to the end of the process: a break at any moment
// finds the mode either unchanged or changed and noted. And the default
// handling ends the process from the break's thread, whose exit handlers
// may flush output: with no break noted first, they could wait for ever on
// the console's lock held by a thread that Windows has just ended.
void begin_process() {
    ::SetConsoleCtrlHandler(stop_on_break, TRUE);
}

bool prepare_terminal_for_colour() {
    return standard_console().switch_on_escape_sequences();
}

std::optional<std::string> end_process() {
    standard_console().restore_mode();
    // A double-clicked program's window closes with it: keep the output in
    // sight until the reader is done with it.
    if (window_of_its_own()) {
        OutputStream& out = standard_output();
        out.write(CLOSE_PROMPT);
        out.flush();
        wait_for_a_key(::GetStdHandle(STD_INPUT_HANDLE));
    }
    return std::nullopt;
}

// Helper threads may be stuck in a call to a drive that does not answer, and
// any of them may be just taking an answer or ending. std::exit would run the
// exit handlers and static destructors beside them. ExitProcess and
// TerminateProcess end every thread but this one, which then runs on: under
// Wine a helper so ended while it took its answer keeps the system's memory
// lock for good, the answer is handed to this thread, and this thread waits
// on the lock for ever. So while another thread is left, a job of the
// process's own ends every thread, this one too, in one step; alone, or where
// a job cannot be had, the process ends itself. The run has written its last
// line.
void exit_process(int status) {
    standard_output().flush();
    const UINT code = static_cast<UINT>(status);
    if (other_threads_left()) {
        if (const HANDLE job = ::CreateJobObjectW(nullptr, nullptr)) {
            if (::AssignProcessToJobObject(job, ::GetCurrentProcess())) {
                ::TerminateJobObject(job, code);
            }
        }
    }
    ::TerminateProcess(::GetCurrentProcess(), code);
    // Not reached: a process cannot fail to end itself.
    ::ExitProcess(code);
}

}  // namespace drivlet
