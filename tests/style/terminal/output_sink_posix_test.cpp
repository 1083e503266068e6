// Standard output on POSIX systems: full, closed and non-blocking outputs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "style/terminal/output_sink.hpp"
#include "style/terminal/output_stream.hpp"

namespace drivlet {
namespace {

// Puts a descriptor in place of standard output for the life of the object.
class RedirectedStdout {
  public:
    // The original descriptor is copied before dup2 replaces it, and stdio is flushed first so
    // bytes it still holds do not land in the test's pipe or file.
    explicit RedirectedStdout(int descriptor) : saved_(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        ::dup2(descriptor, STDOUT_FILENO);
    }
    ~RedirectedStdout() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }

  private:
    int saved_;
};

// Reads until read returns 0 or -1. On a non-blocking pipe whose write end is still open, an empty
// pipe gives -1 at once, so this returns what is there instead of blocking.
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
    // With O_NONBLOCK, pipe2 makes both ends non-blocking; drain needs this for the read end.
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    {
        RedirectedStdout redirect(ends[1]);
        OutputStream out(standard_output_sink());
        out.write("abc");
        EXPECT_EQ(drain(ends[0]), "");
        out.write("d\nef");
        // After "abc" and "d\nef", only "abcd\n" has been delivered; "ef" waits for the flush.
        EXPECT_EQ(drain(ends[0]), "abcd\n");
        out.flush();
        EXPECT_EQ(drain(ends[0]), "ef");
        EXPECT_FALSE(out.failed());
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(StandardOutputSink, NoticesAFullDevice) {
    // /dev/full accepts the open but fails every write with ENOSPC, and the stream keeps the
    // system's text for that error as its failure.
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
    // 100000 bytes is more than a pipe holds, so the write succeeds only if the sink goes on after
    // partial writes while the reader thread empties the pipe.
    const std::string big(100000, 'x');
    std::string got;
    {
        RedirectedStdout redirect(ends[1]);
        OutputStream out(standard_output_sink());
        // A pipe takes 64 KiB at a time: the sink must go on after a short write.
        std::thread reader([&] {
            char buffer[4096];
            ssize_t n = 0;
            // Stops once every expected byte is in, since the write ends stay open until after the
            // join and read would otherwise block forever.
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

TEST(StandardOutputSink, WaitsForAFullNonBlockingPipeInsteadOfFailing) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    // A pipe of one page, already full: every write first answers EAGAIN.
    ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
    // The size is read back, not assumed, because the kernel may give more than was asked; the
    // filler then fills the pipe exactly.
    const std::string filler(static_cast<std::size_t>(::fcntl(ends[1], F_GETPIPE_SZ)), '.');
    ASSERT_EQ(::write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
    // Two lines of 3001 bytes each, 6002 bytes in all, written into a pipe that is already full.
    const std::string report = std::string(3000, 'x') + "\n" + std::string(3000, 'y') + "\n";
    std::string got;
    {
        RedirectedStdout redirect(ends[1]);
        OutputStream out(standard_output_sink());
        // A slow reader: it starts late and takes little at a time.
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pollfd entry{ends[0], POLLIN, 0};
            char buffer[512];
            while (got.size() < filler.size() + report.size() && ::poll(&entry, 1, 5000) > 0) {
                const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
                if (n > 0) {
                    got.append(buffer, static_cast<std::size_t>(n));
                }
                // The pause lets the sink refill the pipe between reads, so it meets EAGAIN again
                // and again.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        EXPECT_TRUE(out.write(report));
        // The streamed failure text is evaluated only when the check fails, that is, when
        // failure() holds a value.
        EXPECT_FALSE(out.failed()) << *out.failure();
        reader.join();
    }
    EXPECT_EQ(got, filler + report);
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
}  // namespace drivlet
