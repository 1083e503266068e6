// Running a program of the build as a child, with its output and status.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace drivlet::testing {

enum class StdoutTarget {
    Pipe,
    PipeClosedEarly,
    // The reader is gone and the parent blocked SIGPIPE, which exec keeps.
    PipeClosedEarlySigpipeBlocked,
    // A full non-blocking pipe that a slow reader drains: writes meet EAGAIN.
    SlowNonBlockingPipe,
    DevFull,
    Closed,
};

struct ChildResult {
    int status = -1;  // exit status, or -1 when a signal ended the child
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs a program with exactly the given environment (no inherited variables)
// and standard output where the row asks for it.
ChildResult run_child(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment,
                      StdoutTarget target = StdoutTarget::Pipe);

}  // namespace drivlet::testing
