// One run, from the argument list to the exit status.
#pragma once

#include <span>
#include <string>

#include "drives/drive_platform.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {

// One run of the program on this process's command line, drives and standard
// output; returns the exit status.
int run(int argc, char** argv);

// The same run on a given argument list, platform and output. A run that wrote
// everything ends with 0; one whose output failed stops at once and ends with 1.
int run_with(std::span<const std::string> arguments, DrivePlatform& platform, OutputStream& out);

}  // namespace drivlet
