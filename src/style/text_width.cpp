/*
 * Writes text to an output stream, then pads it with spaces up to a width counted in characters,
 * and returns false as soon as either write fails.
 */
#include "style/text_width.hpp"

#include <string>

#include "style/unicode.hpp"

namespace drivlet {

bool write_widened(OutputStream& out, std::string_view text, std::optional<std::size_t> width) {
    if (!out.write(text)) {
        return false;
    }
    const std::size_t count = width ? count_characters(text) : 0;
    if (!width || count >= *width) {
        return true;
    }
    return out.write(std::string(*width - count, ' '));
}

}  // namespace drivlet
