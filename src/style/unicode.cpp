/*
 * Counts, checks and converts UTF-8 and UTF-16 text, and each function works on its argument
 * alone. is_valid_utf8 decodes one sequence at a time and rejects the text at the first bad one.
 * utf8_to_utf16 calls it on growing prefixes to find where each valid sequence ends, then decodes
 * that sequence itself. utf16_to_utf8 hands each code point from the header's for_each_code_point
 * to append_utf8.
 */
#include "style/unicode.hpp"

namespace drivlet {

// A byte of the form 10xxxxxx continues a sequence; every other byte counts as one character,
// valid or not, so broken text still gives a count.
std::size_t count_characters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        char32_t code_point = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, code_point = lead & 0x1Fu, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code_point = lead & 0x0Fu, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code_point = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        if (bytes.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code_point = (code_point << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if (code_point < minimum || code_point > 0x10FFFF ||
            (code_point >= 0xD800 && code_point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for_each_code_point(units, [&out](char32_t code_point) { append_utf8(out, code_point); });
    return out;
}

bool is_valid_utf16(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
        const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
        // A high surrogate with a low one after it is a pair and both units are skipped; a lone
        // high or low surrogate fails.
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (high || low) {
            return false;
        }
    }
    return true;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = 1;
        // Grows a prefix from one byte until it is valid UTF-8 or reaches four bytes or the end:
        // for C3 A9, C3 alone fails and C3 A9 passes at length 2.
        while (length < 4 && i + length <= utf8.size() && !is_valid_utf8(utf8.substr(i, length))) {
            ++length;
        }
        // When no prefix is valid, the lead byte alone becomes U+FFFD and the search starts again
        // one byte on.
        if (i + length > utf8.size() || !is_valid_utf8(utf8.substr(i, length))) {
            out.push_back(static_cast<char16_t>(REPLACEMENT_CHARACTER));
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The prefix is known to be valid, so its length fixes how many lead bits carry payload;
        // each continuation then adds six bits, and C3 A9 gives 0xE9.
        char32_t code_point = length == 1 ? lead
                                          : lead & (length == 2   ? 0x1Fu
                                                    : length == 3 ? 0x0Fu
                                                                  : 0x07u);
        for (std::size_t k = 1; k < length; ++k) {
            code_point = (code_point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        }
        i += length;
        // U+10000 and above become a surrogate pair: U+1F600 gives 0xD83D and then 0xDE00.
        if (code_point >= 0x10000) {
            code_point -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code_point));
        }
    }
    return out;
}

}  // namespace drivlet
