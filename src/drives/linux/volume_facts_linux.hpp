// A volume's serial from its UUID, and the flags its file system can vouch for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace drivlet {

// The Windows-style serial number from a file system's UUID, 0 without one.
std::uint32_t serial_from_uuid(std::string_view uuid);

// The file-system flags that can be vouched for on this file system.
std::uint32_t file_system_flags(std::string_view file_system, bool read_only);

}  // namespace drivlet
