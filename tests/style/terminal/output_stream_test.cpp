// The line-buffered writer: lines, flushes, the first failure.
#include <gtest/gtest.h>

#include <vector>

#include "style/terminal/output_stream.hpp"
#include "support/capture.hpp"

namespace drivlet {
namespace {

TEST(OutputStream, DeliversWholeLinesAndTheRestAtFlush) {
    std::vector<std::string> deliveries;
    // The sink gets each delivery as a byte view and returns nullopt for success or an error text.
    OutputStream out([&](std::string_view bytes) -> std::optional<std::string> {
        deliveries.emplace_back(bytes);
        return std::nullopt;
    });
    EXPECT_TRUE(out.write("ab"));
    EXPECT_TRUE(out.write("c"));
    EXPECT_TRUE(deliveries.empty());
    EXPECT_TRUE(out.write("d\ne"));
    EXPECT_TRUE(out.write("\nf\ng"));
    // Each delivery runs to the last newline so far. After "d\ne", the sink gets "abcd\n" and
    // keeps "e"; after "\nf\ng", it gets "e\nf\n" in one call and keeps "g".
    EXPECT_EQ(deliveries, (std::vector<std::string>{"abcd\n", "e\nf\n"}));
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(out.flush());
    // The second flush had nothing left, so it made no call.
    EXPECT_EQ(deliveries, (std::vector<std::string>{"abcd\n", "e\nf\n", "g"}));
    EXPECT_FALSE(out.failed());
}

TEST(OutputStream, WritesNothingAfterTheFirstFailure) {
    std::vector<std::string> deliveries;
    bool full = false;
    OutputStream out([&](std::string_view bytes) -> std::optional<std::string> {
        deliveries.emplace_back(bytes);
        return full ? std::optional<std::string>("No space left on device") : std::nullopt;
    });
    EXPECT_TRUE(out.write("one\n"));
    full = true;
    EXPECT_FALSE(out.write("two\n"));
    full = false;
    // The failure sticks: even with the sink working again, "three\n" is never delivered, and
    // failure() keeps the first text.
    EXPECT_FALSE(out.write("three\n"));
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(deliveries, (std::vector<std::string>{"one\n", "two\n"}));
    EXPECT_EQ(out.failure(), "No space left on device");
}

TEST(OutputStream, FlushesWhenDestroyed) {
    std::string delivered;
    {
        OutputStream out([&](std::string_view bytes) -> std::optional<std::string> {
            delivered.append(bytes);
            return std::nullopt;
        });
        out.write("tail without newline");
    }
    // The destructor flushes whatever no newline has sent yet.
    EXPECT_EQ(delivered, "tail without newline");
}

}  // namespace
}  // namespace drivlet
