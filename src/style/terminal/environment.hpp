// Reading one environment variable as UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// The variable's value as UTF-8, or nothing when it is absent or its value is
// not valid Unicode. An empty value is a value.
std::optional<std::string> read_environment_variable(std::string_view name);

}  // namespace drivlet
