// Reading the kernel's mount tables: mountinfo, and /proc/mounts in its stead.
#include "drives/linux/mount_table_linux.hpp"

#include <array>
#include <charconv>

namespace drivlet {
namespace {

// The kernel's mark on a mount point that was removed.
constexpr std::string_view DELETED_MARK = " (deleted)";

// mountinfo's fields before the optional ones, numbered from 0 as the kernel
// documents them from 1: mount ID, parent ID, major:minor, root, mount point,
// mount options. Then come optional fields, a lone "-", the file-system type,
// the source and the super-block options.
enum MountinfoField : std::size_t {
    MOUNT_ID,
    PARENT_ID,
    MAJOR_MINOR,
    ROOT,
    MOUNT_POINT,
    MOUNT_OPTIONS,
    FIELDS_BEFORE_OPTIONAL,
};

bool ends_in_deleted_mark(const std::string& mount_point) {
    return !mount_point.empty() && mount_point.back() == ')' &&
           std::string_view(mount_point).ends_with(DELETED_MARK);
}

bool parse_number(std::string_view text, std::uint32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Takes the next field, up to a single space, off the front of the line.
std::string_view next_field(std::string_view& rest) {
    const std::size_t space = rest.find(' ');
    const std::string_view field = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return field;
}

// Takes the first fields off the line; false when it has fewer.
template <std::size_t N>
bool take_fields(std::string_view& line, std::array<std::string_view, N>& fields) {
    for (std::string_view& field : fields) {
        if (line.empty()) {
            return false;
        }
        field = next_field(line);
    }
    return true;
}

template <typename ParseLine>
std::vector<MountEntry> parse_lines(std::string_view text, ParseLine parse_line) {
    std::size_t lines = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos;
         at = text.find('\n', at + 1)) {
        ++lines;
    }
    std::vector<MountEntry> mounts;
    mounts.reserve(lines);
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (auto mount = parse_line(text.substr(0, newline))) {
            mounts.push_back(std::move(*mount));
        }
        text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    }
    return mounts;
}

// source mount-point type options dump pass
std::optional<MountEntry> parse_proc_mounts_line(std::string_view line) {
    std::array<std::string_view, 4> fields;
    if (!take_fields(line, fields) || !fields[1].starts_with('/')) {
        return std::nullopt;
    }
    MountEntry mount;
    mount.source = unescape_mount_field(fields[0]);
    mount.mount_point = unescape_mount_field(fields[1]);
    mount.marked_deleted = ends_in_deleted_mark(mount.mount_point);
    mount.file_system = unescape_mount_field(fields[2]);
    mount.super_options = fields[3];
    mount.device_known = false;
    return mount;
}

}  // namespace

std::string unescape_mount_field(std::string_view field) {
    if (field.find('\\') == std::string_view::npos) {
        return std::string(field);
    }
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto is_octal = [&field](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        if (field[i] == '\\' && is_octal(i + 1) && is_octal(i + 2) && is_octal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            text.push_back(static_cast<char>(value & 0xFF));
            i += 3;
        } else {
            text.push_back(field[i]);
        }
    }
    return text;
}

std::vector<std::string> option_values(const MountEntry& mount, std::string_view key) {
    // The kernel writes a comma, an equals sign or a blank inside a value as
    // an octal escape, so the list splits at every comma and each option at
    // its first equals sign.
    std::vector<std::string> values;
    std::string_view options = mount.super_options;
    while (!options.empty()) {
        const std::size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
        if (option.size() > key.size() && option.starts_with(key) && option[key.size()] == '=') {
            values.push_back(unescape_mount_field(option.substr(key.size() + 1)));
        }
    }
    return values;
}

std::optional<MountEntry> parse_mountinfo_line(std::string_view line) {
    std::array<std::string_view, FIELDS_BEFORE_OPTIONAL> head;
    if (!take_fields(line, head)) {
        return std::nullopt;
    }
    std::string_view separator;
    while (separator != "-") {
        if (line.empty()) {
            return std::nullopt;
        }
        separator = next_field(line);
    }
    const std::string_view type = next_field(line);
    const std::string_view source = next_field(line);
    const std::string_view device = head[MAJOR_MINOR];
    const std::size_t colon = device.find(':');
    MountEntry mount;
    if (line.empty() || colon == std::string_view::npos ||
        !parse_number(device.substr(0, colon), mount.major) ||
        !parse_number(device.substr(colon + 1), mount.minor) ||
        !head[MOUNT_POINT].starts_with('/')) {
        return std::nullopt;
    }
    mount.mount_point = unescape_mount_field(head[MOUNT_POINT]);
    mount.marked_deleted = ends_in_deleted_mark(mount.mount_point);
    mount.own_root = head[ROOT] == "/";
    mount.file_system = unescape_mount_field(type);
    mount.source = unescape_mount_field(source);
    mount.super_options = line;
    return mount;
}

std::vector<MountEntry> parse_mountinfo(std::string_view text) {
    return parse_lines(text, parse_mountinfo_line);
}

std::vector<MountEntry> parse_proc_mounts(std::string_view text) {
    return parse_lines(text, parse_proc_mounts_line);
}

}  // namespace drivlet
