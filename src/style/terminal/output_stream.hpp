// The line-buffered writer in front of the output sink.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "style/terminal/output_sink.hpp"

namespace drivlet {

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
    // Why the first failed delivery failed.
    std::optional<std::string> failure() const {
        return failure_ ? std::optional(failure_->reason) : std::nullopt;
    }
    bool reader_gone() const noexcept { return failure_ && failure_->reader_gone; }
    // Forgets the part of a line not yet delivered: a run stopped short
    // leaves no half line behind it.
    void drop_pending() noexcept { pending_.clear(); }

  private:
    bool deliver(std::string_view bytes);

    WriteSink sink_;
    std::string pending_;
    std::optional<WriteFailure> failure_;
};

// The process's standard output, built on first use and flushed at exit.
OutputStream& standard_output();

}  // namespace drivlet
