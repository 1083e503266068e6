// What a table row costs with labels of every kind, up to the longest name a
// volume query returns: measuring columns and cutting must stay unnoticeable
// beside the row itself. Prints nanoseconds per row, colour on. Usage:
// label_row_bench [ROWS [LABEL-INDEX]]; with an index only that label runs,
// for counting instructions under callgrind.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drives/wide_text.hpp"
#include "report/compact_table.hpp"
#include "style/terminal/color_policy.hpp"
#include "style/text/unicode.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(std::string_view text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 200000;
    const std::size_t longest = drivlet::NAME_BUFFER_UNITS - 1;
    const std::vector<std::pair<const char*, std::string>> labels = {
        {"short Latin", "Windows"},
        {"20 Latin", repeated("A", 20)},
        {"260 Latin", repeated("A", longest)},
        {"260 CJK", repeated("\u65E5", longest)},
        {"260 combining", repeated("e\u0301", longest / 2)},
        {"260 emoji (pairs)", repeated("\U0001F4BE", longest / 2)},
        // No column at all: nothing stops the walk before the label's end.
        {"260 zero-width", std::string("A").append(repeated("\u200C", longest - 1))},
    };
    drivlet::set_override(true);
    std::size_t written = 0;
    drivlet::OutputStream out([&written](std::string_view bytes) -> std::optional<std::string> {
        written += bytes.size();
        return std::nullopt;
    });
    std::printf("%-20s %10s\n", "label", "ns/row");
    const long only = argc > 2 ? std::atol(argv[2]) : -1;
    for (long index = 0; index < static_cast<long>(labels.size()); ++index) {
        if (only >= 0 && index != only) {
            continue;
        }
        const auto& [name, label] = labels[static_cast<std::size_t>(index)];
        const drivlet::DriveRecord record{'C', "C:\\", drivlet::DriveType::Fixed,
                                          drivlet::VolumeInfo{label, "NTFS", 0x1234ABCD, 255, 0}};
        const auto start = Clock::now();
        for (long i = 0; i < rows; ++i) {
            drivlet::print_table_row(out, record);
        }
        out.flush();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        std::printf("%-20s %10.1f\n", name, ns / static_cast<double>(rows));
    }
    return written > 0 ? 0 : 1;
}
