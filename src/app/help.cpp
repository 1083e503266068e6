// The help screen: banner, usage, options, description, colour legend, examples.
#include "app/help.hpp"

#include <array>

#include "drives/drive_type.hpp"
#include "style/styled_text.hpp"
#include "style/text/safe_text.hpp"
#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

constexpr std::size_t BANNER_WIDTH = 70;
constexpr std::string_view PRODUCT_LINE = "Logical drive and volume report";
constexpr std::string_view INDENT = "    ";
constexpr std::string_view SQUARE = "\u25A0";

struct HelpEntry {
    std::string_view text;
    Color color;
    std::string_view rest;
};

constexpr std::array<HelpEntry, 3> OPTION_LINES = {{
    {"-v, --verbose", Color::Green, " Display detailed information for each drive"},
    {"--no-color, -nc", Color::Yellow, " Disable colored output"},
    {"-?, -h, --help", Color::Cyan, " Show this help message"},
}};

constexpr std::array<std::string_view, 3> DESCRIPTION_LINES = {
    "Displays information about all connected drives on the system.",
    "By default, shows a compact table with drive letter, volume label,",
    "drive type, file system, and volume serial number.",
};

// Each line's square is in the colour of its drive type, as the reports show
// it; the red of Unknown also stands for Invalid and for drives not ready.
struct LegendEntry {
    DriveType type;
    std::string_view text;
};

constexpr std::array<LegendEntry, 6> LEGEND_LINES = {{
    {DriveType::Fixed, "  Fixed drives (hard disks)"},
    {DriveType::Removable, "  Removable drives (USB, SD cards)"},
    {DriveType::CdRom, "  CD-ROM/DVD drives"},
    {DriveType::Network, "  Network drives"},
    {DriveType::RamDisk, "  RAM disks"},
    {DriveType::Unknown, "  Unknown/Error/Not Ready"},
}};

constexpr std::array<HelpEntry, 4> EXAMPLE_LINES = {{
    {"Drivlet", Color::Cyan, "                # Show compact table with colors"},
    {"Drivlet -v", Color::Cyan, "             # Show detailed information"},
    {"Drivlet --no-color", Color::Cyan, "     # Show compact table without colors"},
    {"Drivlet -v --no-color", Color::Cyan, "  # Show detailed info without colors"},
}};

// An empty line, then the heading in bold.
void write_heading(OutputStream& out, std::string_view heading) {
    out.write("\n");
    out.write(bold(heading).rendered() + "\n");
}

template <std::size_t N>
void write_entries(OutputStream& out, const std::array<HelpEntry, N>& entries,
                   std::optional<std::size_t> width = std::nullopt) {
    for (const HelpEntry& entry : entries) {
        out.write(std::string(INDENT) + colored(entry.text, entry.color).rendered(width) +
                  std::string(entry.rest) + "\n");
    }
}

}  // namespace

std::string banner_line(std::string_view version) {
    const std::string name = "Drivlet " + std::string(version);
    const std::size_t used = count_characters(name) + count_characters(PRODUCT_LINE);
    const std::size_t gap = used < BANNER_WIDTH ? BANNER_WIDTH - used : 1;
    return name + std::string(gap, ' ') + std::string(PRODUCT_LINE);
}

void print_help(OutputStream& out, std::string_view program_name) {
    out.write(banner_line(DRIVLET_VERSION) + "\n");
    out.write(std::string(BANNER_WIDTH, '-') + "\n");
    write_heading(out, "USAGE:");
    // The name is whatever started us (exec -a, a crafted link): it is cleaned
    // as a volume's label is, so it cannot drive the terminal.
    out.write(std::string(INDENT) + safe_text(program_name) + " [OPTIONS]\n");
    write_heading(out, "OPTIONS:");
    write_entries(out, OPTION_LINES, OPTION_COLUMN_WIDTH);
    write_heading(out, "DESCRIPTION:");
    for (const std::string_view line : DESCRIPTION_LINES) {
        out.write(std::string(INDENT) + std::string(line) + "\n");
    }
    write_heading(out, "COLOR CODING:");
    for (const LegendEntry& entry : LEGEND_LINES) {
        out.write(std::string(INDENT) + colored(SQUARE, color(entry.type)).rendered() +
                  std::string(entry.text) + "\n");
    }
    write_heading(out, "EXAMPLES:");
    write_entries(out, EXAMPLE_LINES);
}

}  // namespace drivlet
