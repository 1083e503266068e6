// One run, from the argument list to the exit status.
#include "app/run.hpp"

#include <new>

#include "app/arguments.hpp"
#include "app/help.hpp"
#include "app/options.hpp"
#include "app/process.hpp"
#include "drives/drive_walk.hpp"
#include "report/compact_table.hpp"
#include "report/verbose_report.hpp"
#include "style/terminal/color_policy.hpp"
#include "style/terminal/output_sink.hpp"

namespace drivlet {
namespace {

int report_write_error(const std::string& reason) {
    write_standard_error("drivlet: write error: " + reason + "\n");
    return 1;
}

int finish(OutputStream& out) {
    out.flush();
    if (out.reader_gone()) {
        return 1;
    }
    if (const auto failure = out.failure()) {
        return report_write_error(*failure);
    }
    return 0;
}

}  // namespace

int run_with(std::span<const std::string> arguments, DrivePlatform& platform, OutputStream& out) {
    const Options options = parse_options(arguments);
    if (options.no_color && !options.help) {
        set_override(false);
    }
    // A console that cannot show escape sequences as colours gets none.
    if (colors_enabled() && !prepare_terminal_for_colour()) {
        set_override(false);
    }
    if (options.help) {
        // The help screen's colour follows the environment alone: --no-color
        // does not reach it.
        print_help(out, arguments.front());
        return finish(out);
    }
    if (options.verbose) {
        VerboseReport report(out);
        enumerate_drives(platform, report, out);
    } else {
        CompactTable report(out);
        enumerate_drives(platform, report, out);
    }
    return finish(out);
}

int run(int argc, char** argv) {
    begin_process();
    int status = 0;
    try {
        const std::vector<std::string> arguments = argument_list(argc, argv);
        const auto platform = make_system_platform();
        status = run_with(arguments, *platform, standard_output());
    } catch (const std::bad_alloc&) {
        // Memory ran out (an address-space limit, a huge mount table): the
        // lines already written stand, no part of a line follows them, and
        // the run says why it stopped. The run's own memory is free again by
        // now, its helpers ended with the platform.
        standard_output().drop_pending();
        write_standard_error("drivlet: out of memory\n");
        status = 1;
    }
    const std::optional<std::string> close_failure = end_process();
    if (status == 0 && close_failure) {
        status = report_write_error(*close_failure);
    }
    return status;
}

}  // namespace drivlet
