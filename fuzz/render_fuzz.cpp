// Arbitrary text, colour, style and width through render: the cell is never
// narrower than its width in terminal columns, never cut, and its colour span
// is always closed; the same text as a label is cut to at most 20 columns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report/compact_table.hpp"
#include "style/styled_text.hpp"
#include "style/terminal/color_policy.hpp"
#include "style/text/unicode.hpp"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// A label at most 20 columns wide stays whole; a wider one keeps whole
// characters worth 16 or 17 columns (a wide one may not fit) and gains "...".
void check_label_cut(const std::string& label) {
    const std::string cut = drivlet::cut_label(label);
    if (drivlet::count_columns(label) <= 20) {
        check(cut == label);
        return;
    }
    check(cut.ends_with("..."));
    const std::string kept = cut.substr(0, cut.size() - 3);
    check(label.starts_with(kept));
    const std::size_t columns = drivlet::count_columns(kept);
    check(columns >= 16 && columns <= 17);
    check(kept.size() == label.size() || drivlet::character_at(label, kept.size()).columns > 0);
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
        check(drivlet::count_columns(out) >= width.value_or(0));
        // The fill is exactly what the text falls short of its width.
        const std::size_t columns = drivlet::count_columns(value.text);
        check(out.size() - value.text.size() == (width && *width > columns ? *width - columns : 0));
        check_label_cut(value.text);
        return 0;
    }
    const std::string opening = value.opening_sequence();
    check(out.starts_with(opening));
    check(out.ends_with(drivlet::RESET_SEQUENCE));
    const std::string body = out.substr(opening.size(), out.size() - opening.size() - 4);
    check(drivlet::count_columns(body) >= width.value_or(0));
    check(body.size() >= value.text.size());
    return 0;
}
