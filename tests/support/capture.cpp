// Output captured in a string, and colour set for a test.
#include "support/capture.hpp"

#include "style/terminal/color_policy.hpp"

namespace drivlet::testing {

void set_colors(bool on) {
    set_override(on);
}

std::string esc(std::string_view text) {
    std::string out;
    constexpr std::string_view MARK = "<ESC>";
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, MARK.size()) == MARK) {
            out.push_back('\x1b');
            i += MARK.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace drivlet::testing
