// What the process sets up at the start of a run and undoes at its end.
#pragma once

#include <optional>
#include <string>

namespace drivlet {

// What the process sets up for one run and undoes at its end, in one place per
// platform, so that the sinks and reports below only write and report.

// First thing of a run.
void begin_process();

// Asked once colour is known to be on: whether escape sequences written to
// standard output will show as colours. Where a terminal has to be told to
// interpret them, this tells it, until end_process.
bool prepare_terminal_for_colour();

// Last thing of a run: puts back what was changed. On Linux it also closes
// standard output and returns the reason when the close failed: some file
// systems (NFS, FUSE, quotas) report a lost write only then. On Windows a
// closed handle reports nothing a write did not, so standard output stays
// open; and a window that a double-click opened shows the output until a key
// is pressed.
std::optional<std::string> end_process();

// Ends the process with the run's status. Where a helper thread may still be
// stuck in a call to a dead file system, the process ends at once, without
// exit handlers that would wait for every thread or run destructors under it.
[[noreturn]] void exit_process(int status);

}  // namespace drivlet
