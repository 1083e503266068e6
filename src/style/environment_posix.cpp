/*
 * Reads an environment variable on POSIX, treating a value that is not valid UTF-8 the same as an
 * unset one.
 */
#include <cstdlib>
#include <string>

#include "style/environment.hpp"
#include "style/unicode.hpp"

namespace drivlet {

std::optional<std::string> read_environment_variable(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr || !is_valid_utf8(value)) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace drivlet
