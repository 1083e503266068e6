// Reading the kernel's and udev's files: mount tables, device attributes, links.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace drivlet {

// A file of the kernel's (mountinfo), whole; nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

// The most a device attribute or udev record is read: they are a few lines,
// and what stands in their place may be endless (/dev/zero).
inline constexpr std::size_t ATTRIBUTE_LIMIT = 65536;

// A small file of /sys or /run/udev, read without waiting (a FIFO standing in
// its place is empty) and cut at ATTRIBUTE_LIMIT; nothing when it cannot be
// read.
std::optional<std::string> read_attribute(const std::string& path);

// Where a symbolic link points, as written in it; nothing for anything else.
std::optional<std::string> read_link(const std::string& path);

}  // namespace drivlet
