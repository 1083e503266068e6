#include "app/run.hpp"

#include "app/arguments.hpp"
#include "app/help.hpp"
#include "app/options.hpp"
#include "drives/drive_walk.hpp"
#include "report/compact_table.hpp"
#include "report/verbose_report.hpp"
#include "style/color_policy.hpp"

namespace drivlet {
namespace {

int finish(OutputStream& out) {
    out.flush();
    if (const auto& failure = out.failure()) {
        write_standard_error("drivlet: write error: " + *failure + "\n");
        return 1;
    }
    return 0;
}

}  // namespace

int run_with(std::span<const std::string> arguments, DrivePlatform& platform, OutputStream& out) {
    const Options options = parse_options(arguments);
    if (options.help) {
        // The help screen's colour follows the environment alone: --no-color
        // does not reach it.
        print_help(out, arguments.front());
        return finish(out);
    }
    if (options.no_color) {
        set_override(false);
    }
    if (options.verbose) {
        VerboseReport report(out);
        enumerate_drives(platform, report);
    } else {
        CompactTable report(out);
        enumerate_drives(platform, report);
    }
    return finish(out);
}

int run(int argc, char** argv) {
    const std::vector<std::string> arguments = argument_list(argc, argv);
    const auto platform = make_system_platform();
    return run_with(arguments, *platform, standard_output());
}

}  // namespace drivlet
