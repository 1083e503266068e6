// The three switches, decided from the argument list.
#include "app/options.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace drivlet {
namespace {

constexpr std::array<std::string_view, 2> VERBOSE_FORMS = {"-v", "--verbose"};
constexpr std::array<std::string_view, 2> NO_COLOR_FORMS = {"--no-color", "-nc"};
constexpr std::array<std::string_view, 3> HELP_FORMS = {"-?", "-h", "--help"};

// True when at least one argument equals one of the forms exactly; an empty argument list gives
// false.
template <std::size_t N>
bool any_equals(std::span<const std::string> arguments,
                const std::array<std::string_view, N>& forms) {
    return std::any_of(arguments.begin(), arguments.end(), [&forms](const std::string& argument) {
        return std::find(forms.begin(), forms.end(), argument) != forms.end();
    });
}

}  // namespace

// Each switch scans the whole list on its own, so the order of the arguments, repeated arguments
// and unknown arguments change nothing, and no form belongs to two switches.
Options parse_options(std::span<const std::string> arguments) {
    return Options{any_equals(arguments, VERBOSE_FORMS), any_equals(arguments, NO_COLOR_FORMS),
                   any_equals(arguments, HELP_FORMS)};
}

}  // namespace drivlet
