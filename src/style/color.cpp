// The escape codes of each colour, and the nearest basic colour of a 24-bit one.
#include "style/color.hpp"

#include <array>
#include <limits>
#include <string_view>

#include "style/terminal/environment.hpp"

namespace drivlet {
namespace {

struct BasicColor {
    std::string_view foreground;
    std::string_view background;
    int r, g, b;
};

// Foreground code, background code and the reference colour that
// nearest_basic measures against. Indexed by Color::Name; the order also
// settles ties in nearest_basic.
constexpr std::array<BasicColor, 16> BASIC_COLORS = {{
    {"30", "40", 0, 0, 0},         // Black
    {"31", "41", 205, 0, 0},       // Red
    {"32", "42", 0, 205, 0},       // Green
    {"33", "43", 205, 205, 0},     // Yellow
    {"34", "44", 0, 0, 238},       // Blue
    {"35", "45", 205, 0, 205},     // Magenta
    {"36", "46", 0, 205, 205},     // Cyan
    {"37", "47", 229, 229, 229},   // White
    {"90", "100", 127, 127, 127},  // BrightBlack
    {"91", "101", 255, 0, 0},      // BrightRed
    {"92", "102", 0, 255, 0},      // BrightGreen
    {"93", "103", 255, 255, 0},    // BrightYellow
    {"94", "104", 92, 92, 255},    // BrightBlue
    {"95", "105", 255, 0, 255},    // BrightMagenta
    {"96", "106", 0, 255, 255},    // BrightCyan
    {"97", "107", 255, 255, 255},  // BrightWhite
}};

std::string code(Color color, bool foreground) {
    if (color.name == Color::TrueColor) {
        if (!truecolor_supported()) {
            return code(nearest_basic(color), foreground);
        }
        return std::string(foreground ? "38;2;" : "48;2;") + std::to_string(color.r) + ";" +
               std::to_string(color.g) + ";" + std::to_string(color.b);
    }
    const BasicColor& basic = BASIC_COLORS[color.name];
    return std::string(foreground ? basic.foreground : basic.background);
}

}  // namespace

std::string foreground_code(Color color) {
    return code(color, true);
}

std::string background_code(Color color) {
    return code(color, false);
}

bool truecolor_supported() {
    const auto value = read_environment_variable("COLORTERM");
    return value && (*value == "truecolor" || *value == "24bit");
}

Color nearest_basic(Color color) {
    if (color.name != Color::TrueColor) {
        return color;
    }
    int best_distance = std::numeric_limits<int>::max();
    std::size_t best = 0;
    for (std::size_t i = 0; i < BASIC_COLORS.size(); ++i) {
        const int dr = color.r - BASIC_COLORS[i].r;
        const int dg = color.g - BASIC_COLORS[i].g;
        const int db = color.b - BASIC_COLORS[i].b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return Color(static_cast<Color::Name>(best));
}

}  // namespace drivlet
