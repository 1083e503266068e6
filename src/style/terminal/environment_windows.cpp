// Reading one environment variable on Windows, as UTF-16.
#include <windows.h>

#include <string>

#include "style/terminal/environment.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {

std::optional<std::string> read_environment_variable(std::string_view name) {
    const std::wstring wide_name(name.begin(), name.end());
    std::wstring value(256, L'\0');
    for (;;) {
        // Zero with a last error of zero is an empty value; any other last
        // error means the variable is not there.
        ::SetLastError(0);
        const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                       static_cast<DWORD>(value.size()));
        if (length == 0) {
            return ::GetLastError() == 0 ? std::optional<std::string>("") : std::nullopt;
        }
        if (length < value.size()) {
            const std::u16string_view units(reinterpret_cast<const char16_t*>(value.data()),
                                            length);
            return is_valid_utf16(units) ? std::optional(utf16_to_utf8(units)) : std::nullopt;
        }
        value.resize(length);
    }
}

}  // namespace drivlet
