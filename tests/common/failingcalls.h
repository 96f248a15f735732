// System calls that fail in a child process of a test, as on a failing disk or a file
// system without locks.
#pragma once

#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <vector>

namespace kuta::test {

// A system call to fail with `error`: every call, or those whose argument `argument`
// (0-based) is one of `equal`, or (with `equal` empty) at least `atLeast`.
struct FailingCall
{
    long call; // its number (__NR_...)
    int error;
    int argument = -1;
    std::vector<unsigned> equal = {};
    unsigned atLeast = 0;
};
// Makes the calls fail in this process from now on, for good (a seccomp filter): for the
// child process of a test. False where it can't (on other machines than x86-64 too).
inline bool failSystemCalls(std::initializer_list<FailingCall> calls)
{
#if !defined(__x86_64__)
    (void)calls;
    return false;
#else
    const auto load = [](size_t offset) {
        return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, __u32(offset));
    };
    const auto jumpIf = [](__u16 test, __u32 value, __u8 yes, __u8 no) {
        return sock_filter BPF_JUMP(BPF_JMP | test | BPF_K, value, yes, no);
    };
    const auto give = [](__u32 what) { return sock_filter BPF_STMT(BPF_RET | BPF_K, what); };
    std::vector<sock_filter> filter = {
        load(offsetof(seccomp_data, arch)),
        jumpIf(BPF_JEQ, AUDIT_ARCH_X86_64, 1, 0),
        give(SECCOMP_RET_ALLOW),
    };
    // Each call: its number, then (with an argument) the argument's tests, then the failure.
    for (const FailingCall& c : calls) {
        const __u32 fail = SECCOMP_RET_ERRNO | (__u32(c.error) & SECCOMP_RET_DATA);
        const size_t tests = c.argument < 0 ? 0 : c.equal.empty() ? 1 : c.equal.size();
        filter.push_back(load(offsetof(seccomp_data, nr)));
        filter.push_back(jumpIf(BPF_JEQ, __u32(c.call), 0, __u8(c.argument < 0 ? 1 : tests + 2)));
        if (c.argument >= 0) {
            filter.push_back(load(offsetof(seccomp_data, args) + size_t(c.argument) * sizeof(__u64)));
            if (c.equal.empty())
                filter.push_back(jumpIf(BPF_JGE, c.atLeast, 0, 1));
            for (size_t i = 0; i < c.equal.size(); ++i)
                filter.push_back(jumpIf(BPF_JEQ, c.equal[i], __u8(tests - 1 - i), i + 1 == tests ? 1 : 0));
        }
        filter.push_back(give(fail));
    }
    filter.push_back(give(SECCOMP_RET_ALLOW));
    const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
}

} // namespace kuta::test
