#pragma once

#include <optional>
#include <string>

namespace drivlet {

// A file of the kernel's or udev's (mountinfo, /sys, /run/udev), whole; nothing
// when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

// Where a symbolic link points, as written in it; nothing for anything else.
std::optional<std::string> read_link(const std::string& path);

}  // namespace drivlet
