// The names of the pipes through which MSYS and Cygwin terminals reach a program.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace drivlet {

// Size of the buffer that receives a pipe's name, and the longest name length
// in bytes that is trusted (more than 260 UTF-16 units is not a terminal).
inline constexpr std::size_t PIPE_NAME_REPLY_BYTES = 524;
inline constexpr std::size_t PIPE_NAME_MAX_BYTES = 521;

// MSYS and Cygwin terminals reach a program through named pipes whose last
// path component reads like msys-1234-pty0-to-master.
bool is_terminal_pipe_name(std::string_view name);

// Reads a name-information reply: a little-endian byte length, then UTF-16.
bool is_terminal_pipe_reply(std::span<const unsigned char> reply);

}  // namespace drivlet
