// Arbitrary argument lists (NUL-separated): parsing never fails, and neither
// the order of the arguments nor their repetition changes the switches.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    const drivlet::Options options = drivlet::parse_options(arguments);
    std::vector<std::string> shuffled(arguments.rbegin(), arguments.rend());
    shuffled.insert(shuffled.end(), arguments.begin(), arguments.end());
    const drivlet::Options again = drivlet::parse_options(shuffled);
    if (options.verbose != again.verbose || options.no_color != again.no_color ||
        options.help != again.help) {
        std::abort();
    }
    return 0;
}
