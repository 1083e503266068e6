// Output captured in a string, and colour set for a test.
#pragma once

#include <string>

#include "style/terminal/output_stream.hpp"

namespace drivlet::testing {

// An output stream whose bytes land in a string.
struct CapturedOutput {
    std::string bytes;
    OutputStream stream{[this](std::string_view written) -> std::optional<std::string> {
        bytes.append(written);
        return std::nullopt;
    }};

    // Everything written so far, flushed first.
    const std::string& text() {
        stream.flush();
        return bytes;
    }
};

// The compact table's header row and rule, the same in every run.
inline const std::string TABLE_HEADING =
    "Drive  Volume Label         Type       File Sys   Serial    \n" + std::string(60, '-') + "\n";

// Colour on or off for the rest of the process, through the real override.
void set_colors(bool on);

// Readable escape sequences in expectations: "<ESC>" stands for 0x1B.
std::string esc(std::string_view text);

}  // namespace drivlet::testing
