// The colours of the styling layer and their escape codes.
#pragma once

#include <cstdint>
#include <string>

namespace drivlet {

// One of the sixteen terminal colours, or a 24-bit colour that carries r, g, b.
struct Color {
    enum Name : std::uint8_t {
        Black,
        Red,
        Green,
        Yellow,
        Blue,
        Magenta,
        Cyan,
        White,
        BrightBlack,
        BrightRed,
        BrightGreen,
        BrightYellow,
        BrightBlue,
        BrightMagenta,
        BrightCyan,
        BrightWhite,
        TrueColor,
    };

    constexpr Color(Name color_name) : name(color_name) {}
    constexpr Color(Name color_name, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : name(color_name), r(red), g(green), b(blue) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;

    Name name;
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

std::string foreground_code(Color color);
std::string background_code(Color color);

// Whether COLORTERM announces 24-bit colour; read afresh on every call.
bool truecolor_supported();

// A TrueColor becomes the closest of the sixteen colours; others stay as they are.
Color nearest_basic(Color color);

}  // namespace drivlet
