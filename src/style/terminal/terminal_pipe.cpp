// The names of the pipes through which MSYS and Cygwin terminals reach a program.
#include "style/terminal/terminal_pipe.hpp"

#include <cstdint>
#include <string>

#include "style/text/unicode.hpp"

namespace drivlet {

bool is_terminal_pipe_name(std::string_view name) {
    // Only the text after the last backslash is examined; a name without one is examined whole.
    const std::size_t backslash = name.rfind('\\');
    const std::string_view part =
        backslash == std::string_view::npos ? name : name.substr(backslash + 1);
    const bool has_prefix = part.starts_with("msys-") || part.starts_with("cygwin-");
    // The prefix must open the component, while "-pty" may stand anywhere in it, so
    // "msys-1234-pty0-to-master" passes and "cygwin-1234" does not.
    return has_prefix && part.find("-pty") != std::string_view::npos;
}

bool is_terminal_pipe_reply(std::span<const unsigned char> reply) {
    if (reply.size() < 4) {
        return false;
    }
    // The first four bytes form a little-endian length.
    const std::uint32_t length =
        static_cast<std::uint32_t>(reply[0]) | static_cast<std::uint32_t>(reply[1]) << 8 |
        static_cast<std::uint32_t>(reply[2]) << 16 | static_cast<std::uint32_t>(reply[3]) << 24;
    // An odd length drops its last byte. A length of 5 gives 2 units and needs at least 8 bytes.
    if (length > PIPE_NAME_MAX_BYTES || 4 + length / 2 * 2 > reply.size()) {
        return false;
    }
    std::u16string units(length / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Each unit is read low byte first.
        units[i] = static_cast<char16_t>(reply[4 + 2 * i] | reply[5 + 2 * i] << 8);
    }
    return is_terminal_pipe_name(utf16_to_utf8(units));
}

}  // namespace drivlet
