// Matching a mount's path and names against the constant tables of the rules.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace drivlet {

// The folder itself, or a path that starts with it followed by "/". Asked of
// every mount against every place, so always inlined into the loops over the
// tables, and the second letter tells most places apart before the rest is
// compared.
[[gnu::always_inline]] inline bool is_at_or_under(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size() || (folder.size() > 1 && path[1] != folder[1])) {
        return false;
    }
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// A path at or under one of a table's folders.
template <std::size_t N>
bool is_at_or_under_one_of(std::string_view path, const std::array<std::string_view, N>& folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [path](std::string_view folder) { return is_at_or_under(path, folder); });
}

// One of a table's names.
template <std::size_t N>
bool is_one_of(std::string_view value, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// The name of a path's last folder.
inline std::string_view last_name(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

// A RAM disk's file system.
inline bool is_ram_file_system(std::string_view file_system) {
    return file_system == "tmpfs" || file_system == "ramfs";
}

}  // namespace drivlet
