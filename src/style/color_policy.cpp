#include "style/color_policy.hpp"

#include "style/environment.hpp"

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
    if (override_set) {
        return override_value;
    }
    if (forced != Forced::Unset) {
        return forced == Forced::On;
    }
    return auto_enabled;
}

void ColorPolicy::set_override(bool value) {
    override_set = true;
    override_value = value;
}

ColorPolicy& ColorPolicy::global() {
    // A function-local static is built exactly once, and concurrent first
    // callers wait for it.
    static ColorPolicy instance = from_environment(read_environment_variable, stdout_is_terminal);
    return instance;
}

ColorPolicy ColorPolicy::from_environment(const EnvironmentReader& read_variable,
                                          const TerminalTest& is_terminal) {
    ColorPolicy policy;
    const std::optional<bool> clicolor = tri_state(read_variable("CLICOLOR"));
    policy.auto_enabled = clicolor.value_or(true) && is_terminal();
    const bool no_color = read_variable("NO_COLOR").has_value();
    const std::optional<bool> force = tri_state(read_variable("CLICOLOR_FORCE"));
    if (force.value_or(false)) {
        policy.forced = Forced::On;
    } else if (no_color) {
        policy.forced = Forced::Off;
    }
    return policy;
}

bool colors_enabled() {
    return ColorPolicy::global().colors_enabled();
}

void set_override(bool value) {
    ColorPolicy::global().set_override(value);
}

}  // namespace drivlet
