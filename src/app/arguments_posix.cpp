// The argument list on POSIX systems: argv as it came.
#include "app/arguments.hpp"

namespace drivlet {

std::vector<std::string> argument_list(int argc, char** argv) {
    // Every switch is ASCII, so an argument that is not UTF-8 can equal none
    // of them and needs no treatment of its own.
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace drivlet
