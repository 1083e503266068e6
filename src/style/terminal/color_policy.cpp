// The one decision whether escape sequences are written.
#include "style/terminal/color_policy.hpp"

#include "style/terminal/environment.hpp"
#include "style/terminal/terminal.hpp"

namespace drivlet {
namespace {

// Unset stays unset; exactly "0" is false; any other value, the empty one
// included, is true.
std::optional<bool> tri_state(const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    return *value != "0";
}

}  // namespace

bool ColorPolicy::colors_enabled() const {
    if (override_set_) {
        return override_value_;
    }
    if (forced_ != Forced::Unset) {
        return forced_ == Forced::On;
    }
    return auto_enabled_;
}

void ColorPolicy::set_override(bool value) {
    override_set_ = true;
    override_value_ = value;
}

ColorPolicy& ColorPolicy::global() {
    // A function-local static is built exactly once, and concurrent first
    // callers wait for it.
    static ColorPolicy instance = from_environment(read_environment_variable, stdout_is_terminal);
    return instance;
}

ColorPolicy ColorPolicy::from_environment(const EnvironmentReader& read_variable,
                                          const TerminalTest& is_terminal) {
    const std::optional<bool> clicolor = tri_state(read_variable("CLICOLOR"));
    const bool auto_enabled = clicolor.value_or(true) && is_terminal();
    const bool no_color = read_variable("NO_COLOR").has_value();
    const std::optional<bool> force = tri_state(read_variable("CLICOLOR_FORCE"));
    Forced forced = Forced::Unset;
    if (force.value_or(false)) {
        forced = Forced::On;
    } else if (no_color) {
        forced = Forced::Off;
    }
    return ColorPolicy(auto_enabled, forced);
}

bool colors_enabled() {
    return ColorPolicy::global().colors_enabled();
}

void set_override(bool value) {
    ColorPolicy::global().set_override(value);
}

}  // namespace drivlet
