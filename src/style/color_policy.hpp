#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

enum class Forced : std::uint8_t { Unset, On, Off };

using EnvironmentReader = std::function<std::optional<std::string>(std::string_view name)>;
using TerminalTest = std::function<bool()>;

// The one decision whether escape sequences are written. The environment and
// the terminal are examined once; only the override changes afterwards.
struct ColorPolicy {
    bool auto_enabled = false;
    Forced forced = Forced::Unset;
    bool override_set = false;
    bool override_value = false;

    bool colors_enabled() const;
    void set_override(bool value);

    // The process-wide instance, built from the real environment on first use.
    static ColorPolicy& global();
    static ColorPolicy from_environment(const EnvironmentReader& read_variable,
                                        const TerminalTest& is_terminal);
};

bool colors_enabled();
void set_override(bool value);

// Whether standard output is an interactive terminal; one file per platform.
bool stdout_is_terminal();

}  // namespace drivlet
