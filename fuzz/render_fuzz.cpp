// Arbitrary text, colour, style and width through render: the cell is never
// narrower than its width, never cut, and its colour span is always closed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "style/color_policy.hpp"
#include "style/styled_text.hpp"
#include "style/unicode.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) {
        return 0;
    }
    const bool colour = (data[0] & 1) != 0;
    const std::optional<std::size_t> width =
        (data[0] & 2) != 0 ? std::optional<std::size_t>(data[1]) : std::nullopt;
    const drivlet::Color color(static_cast<drivlet::Color::Name>(data[2] % 17), data[3], data[4],
                               data[5]);
    drivlet::StyledText value{std::string(reinterpret_cast<const char*>(data + 7), size - 7),
                              (data[0] & 4) != 0 ? std::optional(color) : std::nullopt,
                              (data[0] & 8) != 0 ? std::optional(color) : std::nullopt, data[6]};
    drivlet::set_override(colour);
    std::string out;
    drivlet::OutputStream stream([&out](std::string_view bytes) -> std::optional<std::string> {
        out.append(bytes);
        return std::nullopt;
    });
    check(value.render(stream, width));
    stream.flush();
    if (!colour || value.is_plain()) {
        check(out.starts_with(value.text));
        check(out.find_first_not_of(' ', value.text.size()) == std::string::npos);
        check(drivlet::count_characters(out) >= width.value_or(0));
        return 0;
    }
    const std::string opening = value.opening_sequence();
    check(out.starts_with(opening));
    check(out.ends_with(drivlet::RESET_SEQUENCE));
    const std::string body = out.substr(opening.size(), out.size() - opening.size() - 4);
    check(drivlet::count_characters(body) >= width.value_or(0));
    check(body.size() >= value.text.size());
    return 0;
}
