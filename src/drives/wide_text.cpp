#include "drives/wide_text.hpp"

#include "style/unicode.hpp"

namespace drivlet {
namespace {

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string wide_to_text(std::u16string_view buffer) {
    const std::size_t end = buffer.find(u'\0');
    std::string text;
    text.reserve(end == std::u16string_view::npos ? buffer.size() : end);
    for_each_code_point(buffer.substr(0, end), [&text](char32_t c) {
        append_utf8(text, is_control(c) ? REPLACEMENT_CHARACTER : c);
    });
    return text;
}

}  // namespace drivlet
