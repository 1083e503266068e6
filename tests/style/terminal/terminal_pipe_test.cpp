// The pipe names of MSYS and Cygwin terminals.
#include <gtest/gtest.h>

#include <vector>

#include "style/terminal/terminal_pipe.hpp"

namespace drivlet {
namespace {

TEST(TerminalPipe, NameRule) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"\\msys-0123-pty0-to-master", true},
        {"\\Device\\NamedPipe\\cygwin-0123-pty1-from-master", true},
        {"msys-pty", true},  // the prefix's hyphen also starts "-pty"
        {"\\msys-0123-pipe", false},
        {"\\xmsys-pty", false},
        {"\\cygwin-", false},
        {"\\msys-1-pty0\\other-pty", false},  // only the last component counts
        {"\\MSYS-1-pty0", false},
        {"", false},
    };
    for (const auto& [name, expected] : rows) {
        EXPECT_EQ(is_terminal_pipe_name(name), expected) << name;
    }
}

std::vector<unsigned char> reply_for(const std::u16string& name, std::uint32_t length) {
    std::vector<unsigned char> reply(PIPE_NAME_REPLY_BYTES, 0);
    for (int i = 0; i < 4; ++i) {
        reply[static_cast<std::size_t>(i)] = static_cast<unsigned char>(length >> (8 * i));
    }
    for (std::size_t i = 0; i < name.size() && 5 + 2 * i < reply.size(); ++i) {
        reply[4 + 2 * i] = static_cast<unsigned char>(name[i] & 0xFF);
        reply[5 + 2 * i] = static_cast<unsigned char>(name[i] >> 8);
    }
    return reply;
}

TEST(TerminalPipe, ReplyRule) {
    const std::u16string pty = u"\\msys-0123-pty0-to-master";
    const auto bytes = [](const std::u16string& name) {
        return static_cast<std::uint32_t>(name.size() * 2);
    };
    EXPECT_TRUE(is_terminal_pipe_reply(reply_for(pty, bytes(pty))));
    // An odd last byte is ignored.
    EXPECT_TRUE(is_terminal_pipe_reply(reply_for(pty, bytes(pty) + 1)));
    // The length limits how much of the name is read.
    EXPECT_FALSE(is_terminal_pipe_reply(reply_for(pty, 8)));
    std::u16string padded = u"\\msys-1-pty0" + std::u16string(249, u'x');
    EXPECT_TRUE(is_terminal_pipe_reply(reply_for(padded, 520)));
    EXPECT_TRUE(is_terminal_pipe_reply(reply_for(padded, 521)));
    EXPECT_FALSE(is_terminal_pipe_reply(reply_for(padded, 522)));
    EXPECT_FALSE(is_terminal_pipe_reply(reply_for(pty, 0xFFFFFFFF)));
    EXPECT_FALSE(is_terminal_pipe_reply(std::vector<unsigned char>{1, 0}));
    // An unpaired surrogate becomes U+FFFD and breaks no rule around it.
    EXPECT_TRUE(is_terminal_pipe_reply(reply_for(u"\xD800\\msys-9-pty0", 28)));
}

}  // namespace
}  // namespace drivlet
