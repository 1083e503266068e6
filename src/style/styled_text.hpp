// Text with colour and style, written with its escape sequences.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "style/color.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {

using StyleFlags = std::uint8_t;

enum StyleFlag : StyleFlags {
    Bold = 0x01,
    Underline = 0x02,
    Negative = 0x04,
    Italic = 0x08,
    Blink = 0x10,
    Conceal = 0x20,
    Faint = 0x40,
    CrossedOut = 0x80,
};

inline constexpr std::string_view RESET_SEQUENCE = "\x1b[0m";

// A text with optional colours and a style. Whether its escape sequences are
// written is asked of the colour policy at each rendering, not when it is built.
struct StyledText {
    std::string text;
    std::optional<Color> foreground;
    std::optional<Color> background;
    StyleFlags style = 0;

    bool is_plain() const { return !foreground && !background && style == 0; }
    StyledText& set_foreground(Color color);
    std::string opening_sequence() const;
    // The escape sequences, the text and its fill, and the reset, as text.
    std::string rendered(std::optional<std::size_t> width = std::nullopt) const;
    // The same, written with one call; false once the stream has failed.
    bool render(OutputStream& out, std::optional<std::size_t> width = std::nullopt) const {
        return out.write(rendered(width));
    }
};

StyledText colored(std::string_view text, Color color);
StyledText bold(std::string_view text);

}  // namespace drivlet
