// The argument list on Windows: the command line split by the platform's rules, as UTF-8.
#include <windows.h>

// After windows.h, which it builds on.
#include <shellapi.h>

#include "app/arguments.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

std::string to_text(const wchar_t* wide) {
    // An unpaired surrogate turns into U+FFFD, so such an argument can equal
    // no switch.
    return utf16_to_utf8(reinterpret_cast<const char16_t*>(wide));
}

std::string module_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return to_text(path.c_str());
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::vector<std::string> argument_list(int, char**) {
    const wchar_t* line = ::GetCommandLineW();
    if (line == nullptr || *line == L'\0') {
        return {module_path()};
    }
    int count = 0;
    wchar_t** elements = ::CommandLineToArgvW(line, &count);
    if (elements == nullptr) {
        return {module_path()};
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(to_text(elements[i]));
    }
    ::LocalFree(elements);
    return arguments;
}

}  // namespace drivlet
