#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace drivlet {

// Delivers bytes to their destination; returns the reason when it could not.
using WriteSink = std::function<std::optional<std::string>(std::string_view bytes)>;

// Line-buffered writer: bytes reach the sink at every newline and at flush.
// After the first failed delivery it writes nothing more, so a report cut
// short never shows a later line without the earlier ones.
class OutputStream {
  public:
    explicit OutputStream(WriteSink sink);
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    bool write(std::string_view bytes);
    bool flush();
    bool failed() const noexcept { return failure_.has_value(); }
    const std::optional<std::string>& failure() const noexcept { return failure_; }

  private:
    bool deliver(std::string_view bytes);

    WriteSink sink_;
    std::string pending_;
    std::optional<std::string> failure_;
};

// The process's standard output, built on first use and flushed at exit.
OutputStream& standard_output();

// Platform parts, one file per platform.
WriteSink standard_output_sink();
void write_standard_error(std::string_view bytes);

}  // namespace drivlet
