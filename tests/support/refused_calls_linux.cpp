// System calls that this process refuses itself from now on, as a container's seccomp profile does.
#include "support/refused_calls_linux.hpp"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <cstddef>
#include <vector>

namespace drivlet::testing {
namespace {

// The machine whose call numbers the filter matches: a call made through
// another machine's numbers goes through untouched.
#if defined(__x86_64__)
constexpr unsigned MACHINE = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned MACHINE = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp machine for this target"
#endif

sock_filter statement(unsigned short code, unsigned value) {
    return BPF_STMT(code, value);
}

sock_filter jump(unsigned value, unsigned char if_equal, unsigned char otherwise) {
    return BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, if_equal, otherwise);
}

}  // namespace

bool refuse_calls(std::span<const RefusedCall> refused) {
    std::vector<sock_filter> program = {
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jump(MACHINE, 1, 0),
        statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (const RefusedCall& call : refused) {
        program.push_back(jump(static_cast<unsigned>(call.number), 0, 1));
        program.push_back(
            statement(BPF_RET | BPF_K,
                      SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA)));
    }
    program.push_back(statement(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace drivlet::testing
