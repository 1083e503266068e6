/*
 * Checks standard_output_sink on POSIX. For the life of a RedirectedStdout, descriptor 1 points at
 * a pipe or at /dev/full, and the tests write through an OutputStream. Bytes are held until a
 * newline or a flush. A failed write is reported with the system's message and marks the stream
 * failed. A block larger than a pipe holds still arrives whole.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "style/output_stream.hpp"

namespace drivlet {
namespace {

// Puts a descriptor in place of standard output for the life of the object.
class RedirectedStdout {
  public:
    // stdio's buffer is flushed before the swap, so earlier output goes to the old target and not
    // into the test's pipe.
    explicit RedirectedStdout(int descriptor) : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(descriptor, STDOUT_FILENO);
    }
    // Puts the original descriptor back and closes the saved copy. The descriptor passed in stays
    // open for the caller to close.
    ~RedirectedStdout() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

  private:
    int saved_;
};

// Stops when read returns 0 or -1. On an empty non-blocking pipe, -1 comes at once, so this
// returns whatever is queued without waiting. On a blocking descriptor whose write end is still
// open it would hang.
std::string drain(int descriptor) {
    std::string got;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(descriptor, buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(StandardOutputSink, NothingReachesThePipeBeforeANewline) {
    int ends[2];
    // Non-blocking, so drain can check for output that has not arrived without hanging.
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    {
        RedirectedStdout redirect(ends[1]);
        OutputStream out(standard_output_sink());
        out.write("abc");
        EXPECT_EQ(drain(ends[0]), "");
        out.write("d\nef");
        EXPECT_EQ(drain(ends[0]), "abcd\n");
        out.flush();
        EXPECT_EQ(drain(ends[0]), "ef");
        EXPECT_FALSE(out.failed());
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(StandardOutputSink, NoticesAFullDevice) {
    // Every write to /dev/full fails with ENOSPC, so the output forced by the newline must fail.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    {
        RedirectedStdout redirect(full);
        OutputStream out(standard_output_sink());
        EXPECT_FALSE(out.write("line\n"));
        EXPECT_TRUE(out.failed());
        EXPECT_EQ(out.failure(), "No space left on device");
    }
    ::close(full);
}

TEST(StandardOutputSink, WritesLargeBlocksWhole) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string big(100000, 'x');
    std::string got;
    {
        RedirectedStdout redirect(ends[1]);
        OutputStream out(standard_output_sink());
        // A pipe takes 64 KiB at a time: the sink must go on after a short write.
        std::thread reader([&] {
            char buffer[4096];
            ssize_t n = 0;
            // Stops after the expected 100001 bytes. The write end stays open until after the
            // join, so no end of file would ever come.
            while (got.size() < big.size() + 1 &&
                   (n = ::read(ends[0], buffer, sizeof buffer)) > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
            }
        });
        EXPECT_TRUE(out.write(big + "\n"));
        reader.join();
    }
    EXPECT_EQ(got, big + "\n");
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace drivlet
