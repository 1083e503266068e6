// Starts a program under the restrictions a container or a parent may hand it.
//
//   restricted_start [--refuse CALL=ERROR]... [--copy-stdout-to N]
//                    [--descriptor-limit N] [--alarm SECONDS] -- PROGRAM [ARGUMENTS...]
//
//   --refuse CALL=ERROR   a seccomp filter answers every call of CALL with
//                         ERROR (close_range or getdents64; ENOSYS or EPERM)
//   --copy-stdout-to N    a copy of standard output stays open at descriptor N
//   --descriptor-limit N  the soft limit on descriptors, set after the copy,
//                         so the copy may stand above it
//   --alarm SECONDS       an alarm that the program inherits across exec
//
// Exits with 125 when a restriction cannot be set up, 127 when the program
// cannot be started.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/refused_calls_linux.hpp"

namespace {

struct Named {
    std::string_view name;
    long value;
};

// The calls a filter may refuse.
constexpr Named CALLS[] = {
    {"close_range", SYS_close_range},  // closes every descriptor above one in one call
    {"getdents64", SYS_getdents64},    // lists a folder, /proc/self/fd among them
};

// The errors a refused call may answer.
constexpr Named ERRORS[] = {
    {"ENOSYS", ENOSYS},  // an older kernel, or a profile that feigns one
    {"EPERM", EPERM},    // a profile that forbids the call
};

template <std::size_t N>
const Named* find(const Named (&table)[N], std::string_view name) {
    for (const Named& entry : table) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

int fail(const char* what) {
    std::fprintf(stderr, "restricted_start: %s: %s\n", what, std::strerror(errno));
    return 125;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<drivlet::testing::RefusedCall> refused;
    int copy_at = -1;
    long descriptor_limit = -1;
    unsigned alarm_seconds = 0;
    int at = 1;
    for (; at + 1 < argc && std::strcmp(argv[at], "--") != 0; at += 2) {
        const std::string_view option = argv[at];
        const std::string_view value = argv[at + 1];
        if (option == "--refuse") {
            const std::size_t equals = value.find('=');
            const Named* call = find(CALLS, value.substr(0, equals));
            const Named* error =
                equals == std::string_view::npos ? nullptr : find(ERRORS, value.substr(equals + 1));
            if (call == nullptr || error == nullptr) {
                std::fprintf(stderr, "restricted_start: cannot refuse %s\n", argv[at + 1]);
                return 125;
            }
            refused.push_back({call->value, static_cast<int>(error->value)});
        } else if (option == "--copy-stdout-to") {
            copy_at = std::atoi(argv[at + 1]);
        } else if (option == "--descriptor-limit") {
            descriptor_limit = std::atol(argv[at + 1]);
        } else if (option == "--alarm") {
            alarm_seconds = static_cast<unsigned>(std::atoi(argv[at + 1]));
        } else {
            break;
        }
    }
    if (at + 1 >= argc || std::strcmp(argv[at], "--") != 0) {
        std::fputs(
            "usage: restricted_start [--refuse CALL=ERROR]... [--copy-stdout-to N]"
            " [--descriptor-limit N] [--alarm SECONDS] -- PROGRAM [ARGUMENTS...]\n",
            stderr);
        return 125;
    }
    if (copy_at >= 0 && ::dup2(STDOUT_FILENO, copy_at) != copy_at) {
        return fail("copy of standard output");
    }
    if (descriptor_limit >= 0) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return fail("descriptor limit");
        }
        limit.rlim_cur = static_cast<rlim_t>(descriptor_limit);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return fail("descriptor limit");
        }
    }
    if (!refused.empty() && !drivlet::testing::refuse_calls(refused)) {
        return fail("seccomp filter");
    }
    if (alarm_seconds > 0) {
        ::alarm(alarm_seconds);
    }
    ::execv(argv[at + 1], argv + at + 1);
    std::fprintf(stderr, "restricted_start: %s: %s\n", argv[at + 1], std::strerror(errno));
    return 127;
}
