// Reading one environment variable on POSIX systems.
#include <cstdlib>
#include <string>

#include "style/terminal/environment.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {

std::optional<std::string> read_environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || !is_valid_utf8(value)) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace drivlet
