#!/usr/bin/env python3
"""Writes src/style/text/column_width_table.hpp from the Unicode Character Database.

Usage: tools/column_widths.py [UCD folder] (default /usr/share/unicode, which
Debian's unicode-data package fills). The widths are the ones glibc's wcwidth
gives in C.UTF-8, which Linux terminals follow: two columns for East Asian
Wide and Fullwidth characters, none for marks and format characters that draw
nothing of their own and for the Hangul vowels and final consonants that join
the consonant before them, one for everything else. The table lists only the
characters that are not one column wide, as ranges of equal width.
"""
import pathlib
import re
import sys

# Unassigned code points that EastAsianWidth.txt says default to Wide.
WIDE_BY_DEFAULT = [
    (0x3400, 0x4DBF),    # CJK Unified Ideographs Extension A
    (0x4E00, 0x9FFF),    # CJK Unified Ideographs
    (0xF900, 0xFAFF),    # CJK Compatibility Ideographs
    (0x20000, 0x2FFFD),  # the Supplementary Ideographic Plane
    (0x30000, 0x3FFFD),  # the Tertiary Ideographic Plane
]
# Characters that are not Wide by their East Asian Width, yet two columns to
# wcwidth, as they are in the CJK fonts that draw them.
WIDE_BY_USE = [
    (0x3248, 0x324F),  # circled numbers on black squares: Ambiguous, wide beside ideographs
    (0x4DC0, 0x4DFF),  # Yijing hexagram symbols: between two ideograph blocks, as wide
]
# General categories that draw nothing of their own.
ZERO_WIDTH_CATEGORIES = {
    "Mn",  # nonspacing marks: drawn over or under the character before them
    "Me",  # enclosing marks: drawn around the character before them
    "Cf",  # format characters: they steer the text around them, unseen
}
# Hangul syllable types (HangulSyllableType.txt) that take no column.
ZERO_WIDTH_HANGUL_TYPES = {
    "V",  # medial vowels: they join the leading consonant's two columns
    "T",  # final consonants: the same, after the vowel
}
# Format characters that are seen all the same, and keep their column.
VISIBLE_FORMAT_CHARACTERS = [
    (0x00AD, 0x00AD),  # soft hyphen: a terminal, which never breaks the line there, shows it
]
# Properties (PropList.txt) of format characters that are seen, one column each.
VISIBLE_FORMAT_PROPERTIES = {
    "Prepended_Concatenation_Mark",  # signs drawn before the digits they span, U+0600 among them
}

ROOT = pathlib.Path(__file__).resolve().parent.parent
OUTPUT = ROOT / "src" / "style" / "text" / "column_width_table.hpp"


def code_range(field):
    first, _, last = field.strip().partition("..")
    return int(first, 16), int(last or first, 16)


def data_lines(path):
    """The version the file names in its first line, and its (range, value) lines."""
    text = path.read_text(encoding="utf-8")
    version = re.match(r"# \w+-(\d+\.\d+\.\d+)\.txt", text).group(1)
    lines = []
    for line in text.splitlines():
        data = line.split("#", 1)[0].strip()
        if data:
            field, value = data.split(";")
            lines.append((code_range(field), value.strip()))
    return version, lines


def codes(ranges):
    return {code for first, last in ranges for code in range(first, last + 1)}


def east_asian_width(path):
    version, lines = data_lines(path)
    widths = dict.fromkeys(codes(WIDE_BY_DEFAULT), 2)
    for (first, last), value in lines:
        for code in range(first, last + 1):
            if value in ("W", "F"):
                widths[code] = 2
            else:
                widths.pop(code, None)
    return version, widths


def with_value(path, values):
    version, lines = data_lines(path)
    return version, codes(span for span, value in lines if value in values)


def in_categories(path, categories):
    found = set()
    range_start = None
    for line in path.read_text(encoding="utf-8").splitlines():
        fields = line.split(";")
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            range_start = code
            continue
        first = range_start if name.endswith(", Last>") else code
        range_start = None
        if category in categories:
            found.update(range(first, code + 1))
    return found


def ranges(widths):
    out = []
    for code in sorted(widths):
        columns = widths[code]
        if out and out[-1][1] == code - 1 and out[-1][2] == columns:
            out[-1][1] = code
        else:
            out.append([code, code, columns])
    return out


def main():
    ucd = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode")
    version, widths = east_asian_width(ucd / "EastAsianWidth.txt")
    hangul_version, hangul = with_value(ucd / "HangulSyllableType.txt", ZERO_WIDTH_HANGUL_TYPES)
    list_version, visible = with_value(ucd / "PropList.txt", VISIBLE_FORMAT_PROPERTIES)
    if {hangul_version, list_version} != {version}:
        sys.exit(f"mixed Unicode versions in {ucd}: {version}, {hangul_version}, {list_version}")
    widths.update(dict.fromkeys(codes(WIDE_BY_USE), 2))
    zero = in_categories(ucd / "UnicodeData.txt", ZERO_WIDTH_CATEGORIES) | hangul
    zero -= visible | codes(VISIBLE_FORMAT_CHARACTERS)
    # Taking no column wins even where the block is wide.
    widths.update(dict.fromkeys(zero, 0))
    table = ranges(widths)
    rows = "\n".join(f"    {{0x{first:04X}, 0x{last:04X}, {columns}}},"
                     for first, last, columns in table)
    OUTPUT.write_text(f"""\
// Terminal columns of the characters that are not one column wide.
// Generated by tools/column_widths.py from the Unicode Character Database
// {version} (EastAsianWidth.txt, UnicodeData.txt, HangulSyllableType.txt,
// PropList.txt); do not edit by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace drivlet {{

inline constexpr std::string_view COLUMN_WIDTH_UNICODE_VERSION = "{version}";

struct ColumnWidthRange {{
    char32_t first;
    char32_t last;
    std::uint8_t columns;
}};

// Sorted, without overlaps; every character outside them takes one column.
inline constexpr std::array<ColumnWidthRange, {len(table)}> COLUMN_WIDTH_RANGES = {{{{
{rows}
}}}};

}}  // namespace drivlet
""", encoding="utf-8")


if __name__ == "__main__":
    main()
