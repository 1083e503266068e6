// An environment variable set for the length of a test, on Windows.
#include <windows.h>

#include "style/terminal/environment.hpp"
#include "style/text/unicode.hpp"
#include "support/scoped_environment.hpp"

namespace drivlet::testing {
namespace {

// Converts both strings to UTF-16; when no value is given it passes a null value pointer, which
// makes SetEnvironmentVariableW delete the variable.
void put(const std::string& name, const std::optional<std::string>& value) {
    const std::u16string wide_name = utf8_to_utf16(name);
    const std::u16string wide_value = utf8_to_utf16(value.value_or(""));
    ::SetEnvironmentVariableW(
        reinterpret_cast<const wchar_t*>(wide_name.c_str()),
        value ? reinterpret_cast<const wchar_t*>(wide_value.c_str()) : nullptr);
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : name_(std::move(name)), previous_(read_environment_variable(name_)) {
    put(name_, value);
}

// Puts back the old value, or deletes the variable if it had none.
ScopedEnvironment::~ScopedEnvironment() {
    put(name_, previous_);
}

}  // namespace drivlet::testing
