// The double-click rule.
#include "app/double_click.hpp"

#include <algorithm>

namespace drivlet {
namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// ranges::equal checks lengths too, and only ASCII letters are folded, so "EXPLORER.EXE" matches
// while other bytes must be equal.
bool same_name(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

}  // namespace

bool started_by_double_click(std::uint32_t console_processes, std::string_view parent_name,
                             bool input_is_console) {
    // Either separator is cut, so "C:\Windows\explorer.exe" and "C:/x/explorer.exe" both leave
    // "explorer.exe".
    const std::size_t folder_end = parent_name.find_last_of("\\/");
    if (folder_end != std::string_view::npos) {
        parent_name.remove_prefix(folder_end + 1);
    }
    return console_processes == 1 && input_is_console &&
           same_name(parent_name, DOUBLE_CLICK_PARENT);
}

}  // namespace drivlet
