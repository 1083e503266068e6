// Text with colour and style, written with its escape sequences.
#include "style/styled_text.hpp"

#include <array>
#include <utility>

#include "style/terminal/color_policy.hpp"
#include "style/text/text_width.hpp"

namespace drivlet {
namespace {

// Flags are written in this order, which is not their bit order.
constexpr std::array<std::pair<StyleFlag, std::string_view>, 8> STYLE_EMISSION_ORDER = {{
    {Bold, "1"},
    {Faint, "2"},
    {Underline, "4"},
    {Negative, "7"},
    {Italic, "3"},
    {Blink, "5"},
    {Conceal, "8"},
    {CrossedOut, "9"},
}};

// A reset inside the text would end our colour early: re-open it after each one.
std::string reopen_after_resets(std::string_view text, std::string_view opening) {
    // Copies the text up to and including each reset, then the opening, and searches on after that
    // reset. For example, "a\x1b[0mb" with opening "\x1b[1m" becomes "a\x1b[0m\x1b[1mb".
    std::string body;
    std::size_t copied = 0;
    for (std::size_t found = text.find(RESET_SEQUENCE); found != std::string_view::npos;
         found = text.find(RESET_SEQUENCE, copied)) {
        const std::size_t end = found + RESET_SEQUENCE.size();
        body.append(text.substr(copied, end - copied));
        body.append(opening);
        copied = end;
    }
    // Whatever follows the last reset, or the whole text when there is none, is copied unchanged.
    body.append(text.substr(copied));
    return body;
}

}  // namespace

StyledText& StyledText::set_foreground(Color color) {
    foreground = color;
    return *this;
}

std::string StyledText::opening_sequence() const {
    // An empty opening tells rendered to write neither escape sequences nor the closing reset.
    if (is_plain() || !colors_enabled()) {
        return {};
    }
    std::string sequence = "\x1b[";
    // Only the "\x1b[" prefix is two characters long, so each component after the first gets a ';'
    // before it. Bold with a foreground gives "\x1b[1;" then the foreground code, then "m".
    const auto add = [&sequence](std::string_view component) {
        if (sequence.size() > 2) {
            sequence.push_back(';');
        }
        sequence.append(component);
    };
    for (const auto& [flag, code] : STYLE_EMISSION_ORDER) {
        if ((style & flag) != 0) {
            add(code);
        }
    }
    // Background is written before foreground, and both come after the style codes.
    if (background) {
        add(background_code(*background));
    }
    if (foreground) {
        add(foreground_code(*foreground));
    }
    sequence.push_back('m');
    return sequence;
}

std::string StyledText::rendered(std::optional<std::size_t> width) const {
    const std::string opening = opening_sequence();
    if (opening.empty()) {
        return widened(text, width);
    }
    // Only text that holds a reset is copied and reworked.
    const bool has_reset = text.find(RESET_SEQUENCE) != std::string::npos;
    // The opening and the closing reset are added outside the text that widened fills.
    return opening + widened(has_reset ? reopen_after_resets(text, opening) : text, width) +
           std::string(RESET_SEQUENCE);
}

StyledText colored(std::string_view text, Color color) {
    // No background and no style: only the foreground is set.
    return StyledText{std::string(text), color, std::nullopt, 0};
}

StyledText bold(std::string_view text) {
    return StyledText{std::string(text), std::nullopt, std::nullopt, Bold};
}

}  // namespace drivlet
