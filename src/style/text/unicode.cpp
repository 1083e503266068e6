// UTF-8 and UTF-16, code points and their terminal columns.
#include "style/text/unicode.hpp"

#include <algorithm>
#include <optional>

#include "style/text/column_width_table.hpp"

namespace drivlet {
namespace {

// One decoded scalar value and the one to four bytes its sequence took.
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// The character whose UTF-8 sequence starts at bytes[at], or nothing when no
// valid sequence starts there.
std::optional<Decoded> decode_utf8(std::string_view bytes, std::size_t at) {
    // The caller must pass at inside the text. The lead byte's high bits set the length and its
    // low bits are the first payload: 0xE2 is 1110 0010, so length 3 and payload 0x2.
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        return Decoded{lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code_point = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code_point = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code_point = lead & 0x07u, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is refused here, before any byte past the end is
    // read.
    if (bytes.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code_point = (code_point << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code_point < minimum || code_point > 0x10FFFF || is_surrogate(code_point)) {
        return std::nullopt;
    }
    return Decoded{code_point, length};
}

}  // namespace

std::size_t count_characters(std::string_view utf8) {
    std::size_t count = 0;
    for (const char byte : utf8) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::size_t column_width(char32_t code_point) {
    // Nothing below the first combining mark is wider or narrower than one column.
    if (code_point < COLUMN_WIDTH_RANGES.front().first) {
        return 1;
    }
    // Binary search over COLUMN_WIDTH_RANGES, which must stay sorted by first and free of
    // overlaps: upper_bound finds the first range starting past the code point, so only the range
    // before it can hold it.
    const auto after =
        std::upper_bound(COLUMN_WIDTH_RANGES.begin(), COLUMN_WIDTH_RANGES.end(), code_point,
                         [](char32_t c, const ColumnWidthRange& range) { return c < range.first; });
    // A code point that falls between two ranges lies past the previous range's last, so it keeps
    // the width of one.
    if (after == COLUMN_WIDTH_RANGES.begin() || code_point > std::prev(after)->last) {
        return 1;
    }
    return std::prev(after)->columns;
}

Utf8Character character_at(std::string_view utf8, std::size_t at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
        return {1, 1};
    }
    if (const auto decoded = decode_utf8(utf8, at)) {
        return {decoded->length, column_width(decoded->code_point)};
    }
    // A lone continuation byte takes no column and any other bad byte takes one, as
    // count_characters counts them: 0x80 alone measures 0, a truncated 0xC3 measures 1.
    return {1, (lead & 0xC0) == 0x80 ? 0u : 1u};
}

std::size_t count_columns(std::string_view utf8) {
    std::size_t columns = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        // Most cells are ASCII: one column a byte, without decoding.
        if (static_cast<unsigned char>(utf8[at]) < 0x80) {
            ++columns;
            ++at;
            continue;
        }
        // A bad byte steps one, so the scan always moves forward and ends.
        const Utf8Character character = character_at(utf8, at);
        columns += character.columns;
        at += character.length;
    }
    return columns;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto decoded = decode_utf8(bytes, i);
        if (!decoded) {
            return false;
        }
        i += decoded->length;
    }
    return true;
}

// The range alone picks the byte count, so U+00E9 becomes C3 A9; callers hand it scalar values,
// and for_each_code_point turns unpaired surrogates into U+FFFD first.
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
    // Each UTF-16 unit yields at least one byte, so the unit count is a lower bound for the
    // output.
    out.reserve(units.size());
    for_each_code_point(units, [&out](char32_t code_point) { append_utf8(out, code_point); });
    return out;
}

bool is_valid_utf16(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A high surrogate followed by a low one is a pair and both are skipped; a surrogate
        // anywhere else fails.
        if (is_high_surrogate(units[i]) && i + 1 < units.size() && is_low_surrogate(units[i + 1])) {
            ++i;
        } else if (is_surrogate(units[i])) {
            return false;
        }
    }
    return true;
}

std::u16string utf8_to_utf16(std::string_view utf8) {
    std::u16string out;
    // Each input byte yields at most one unit, and a four-byte sequence yields two, so the byte
    // count is an upper bound.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto decoded = decode_utf8(utf8, i);
        if (!decoded) {
            // A bad byte is replaced on its own and the scan resumes at the next byte, so one
            // broken sequence can give several U+FFFD.
            out.push_back(static_cast<char16_t>(REPLACEMENT_CHARACTER));
            ++i;
            continue;
        }
        i += decoded->length;
        if (decoded->code_point >= 0x10000) {
            // Code points past U+FFFF split into a surrogate pair: U+1F600 has offset 0xF600,
            // which gives 0xD83D and then 0xDE00.
            const char32_t offset = decoded->code_point - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(decoded->code_point));
        }
    }
    return out;
}

}  // namespace drivlet
