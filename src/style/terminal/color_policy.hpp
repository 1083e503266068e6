// The one decision whether escape sequences are written.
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
// the terminal are examined once, when it is built; only the override changes
// afterwards.
class ColorPolicy {
  public:
    bool colors_enabled() const;
    void set_override(bool value);
    bool override_set() const { return override_set_; }

    // The process-wide instance, built from the real environment on first use.
    static ColorPolicy& global();
    static ColorPolicy from_environment(const EnvironmentReader& read_variable,
                                        const TerminalTest& is_terminal);

  private:
    ColorPolicy(bool auto_enabled, Forced forced) : auto_enabled_(auto_enabled), forced_(forced) {}

    bool auto_enabled_ = false;      // CLICOLOR allows it and standard output is a terminal
    Forced forced_ = Forced::Unset;  // CLICOLOR_FORCE and NO_COLOR's verdict
    bool override_set_ = false;
    bool override_value_ = false;
};

bool colors_enabled();
void set_override(bool value);

}  // namespace drivlet
