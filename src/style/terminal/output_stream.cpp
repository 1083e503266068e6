// The line-buffered writer in front of the output sink.
#include "style/terminal/output_stream.hpp"

#include <utility>

namespace drivlet {

OutputStream::OutputStream(WriteSink sink) : sink_(std::move(sink)) {}

OutputStream::~OutputStream() {
    // Sends any unfinished last line; the result is not reported.
    flush();
}

bool OutputStream::write(std::string_view bytes) {
    if (failed()) {
        return false;
    }
    // Everything up to the last newline goes out in one delivery. For example, pending "ab" with
    // "c\nd" delivers "abc\n" and keeps "d".
    const std::size_t last_newline = bytes.rfind('\n');
    if (last_newline == std::string_view::npos) {
        pending_.append(bytes);
        return true;
    }
    pending_.append(bytes.substr(0, last_newline + 1));
    // On failure pending_ is already cleared, so the undelivered bytes are gone.
    if (!deliver(pending_)) {
        return false;
    }
    pending_.assign(bytes.substr(last_newline + 1));
    return true;
}

bool OutputStream::flush() {
    if (failed()) {
        return false;
    }
    // An empty buffer counts as delivered without calling the sink.
    const bool delivered = pending_.empty() || deliver(pending_);
    pending_.clear();
    return delivered;
}

bool OutputStream::deliver(std::string_view bytes) {
    // This would overwrite failure_, but write and flush return early once it is set, so the first
    // failure stays.
    failure_ = sink_(bytes);
    pending_.clear();
    return !failed();
}

OutputStream& standard_output() {
    static OutputStream stream(standard_output_sink());
    return stream;
}

}  // namespace drivlet
