// Where the output's bytes go, and why a delivery failed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// Why a delivery failed. A reader that went away is no error to report: the
// run then ends quietly, as a command-line tool does under a pager that quit.
struct WriteFailure {
    WriteFailure(std::string why, bool gone = false) : reason(std::move(why)), reader_gone(gone) {}

    std::string reason;
    bool reader_gone = false;
};

// Delivers bytes to their destination; says why when it could not.
using WriteSink = std::function<std::optional<WriteFailure>(std::string_view bytes)>;

// The process's standard output and standard error; one file per platform.
WriteSink standard_output_sink();
void write_standard_error(std::string_view bytes);

}  // namespace drivlet
