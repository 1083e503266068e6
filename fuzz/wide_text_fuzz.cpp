// Arbitrary UTF-16 units as a volume name: the text must be valid UTF-8 that
// cannot drive a terminal, one character for each character of the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "drives/wide_text.hpp"
#include "style/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }
    const std::string text = drivlet::wide_to_text(units);
    if (!drivlet::is_valid_utf8(text)) {
        std::abort();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c0_or_del = byte < 0x20 || byte == 0x7F;
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c0_or_del || c1) {
            std::abort();
        }
    }
    const std::u16string_view name(units.data(), std::min(units.size(), units.find(u'\0')));
    std::size_t characters = 0;
    drivlet::for_each_code_point(name, [&characters](char32_t) { ++characters; });
    if (drivlet::count_characters(text) != characters) {
        std::abort();
    }
    return 0;
}
