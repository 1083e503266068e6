// System calls that this process refuses itself from now on, as a container's seccomp profile does.
#pragma once

#include <span>

namespace drivlet::testing {

// A system call, by its number, and the error every call of it answers.
struct RefusedCall {
    long number = 0;
    int error = 0;
};

// Installs a seccomp filter that answers each listed call with its error, in
// this thread and everything it starts or runs after; every other call goes
// through. False when the filter cannot be installed (an emulator that runs
// the program for another machine cannot filter its calls).
bool refuse_calls(std::span<const RefusedCall> refused);

}  // namespace drivlet::testing
