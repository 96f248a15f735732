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
// (0-based) is one of `equal`, or (with `equal` empty) at least `atLeast`, or (with
// `lacking` given) has none of the bits of `lacking`.
struct FailingCall
{
    long call; // its number (__NR_...)
    int error;
    int argument = -1;
    std::vector<unsigned> equal = {};
    unsigned atLeast = 0;
    unsigned lacking = 0;
};
// A seccomp filter that makes the calls fail in the process that applies it, for good:
// for the child process of a test. The filter is built here, in the parent; apply() only
// hands it to the kernel, so that it may run where nothing may be allocated (a child
// process modifier of QProcess, which may run in a vfork child on the parent's memory).
// Nothing applies on other machines than x86-64.
class FailingCalls
{
public:
    explicit FailingCalls(std::initializer_list<FailingCall> calls)
    {
#if defined(__x86_64__)
        const auto load = [](size_t offset) {
            return sock_filter BPF_STMT(BPF_LD | BPF_W | BPF_ABS, __u32(offset));
        };
        const auto jumpIf = [](__u16 test, __u32 value, __u8 yes, __u8 no) {
            return sock_filter BPF_JUMP(BPF_JMP | test | BPF_K, value, yes, no);
        };
        const auto give = [](__u32 what) { return sock_filter BPF_STMT(BPF_RET | BPF_K, what); };
        filter_ = {
            load(offsetof(seccomp_data, arch)),
            jumpIf(BPF_JEQ, AUDIT_ARCH_X86_64, 1, 0),
            give(SECCOMP_RET_ALLOW),
        };
        // Each call: its number, then (with an argument) the argument's tests, then the failure.
        for (const FailingCall& c : calls) {
            const __u32 fail = SECCOMP_RET_ERRNO | (__u32(c.error) & SECCOMP_RET_DATA);
            const size_t tests = c.argument < 0 ? 0 : c.equal.empty() ? 1 : c.equal.size();
            filter_.push_back(load(offsetof(seccomp_data, nr)));
            filter_.push_back(jumpIf(BPF_JEQ, __u32(c.call), 0, __u8(c.argument < 0 ? 1 : tests + 2)));
            if (c.argument >= 0) {
                filter_.push_back(load(offsetof(seccomp_data, args) + size_t(c.argument) * sizeof(__u64)));
                if (c.lacking != 0)
                    filter_.push_back(jumpIf(BPF_JSET, c.lacking, 1, 0));
                else if (c.equal.empty())
                    filter_.push_back(jumpIf(BPF_JGE, c.atLeast, 0, 1));
                for (size_t i = 0; i < c.equal.size(); ++i)
                    filter_.push_back(
                        jumpIf(BPF_JEQ, c.equal[i], __u8(tests - 1 - i), i + 1 == tests ? 1 : 0));
            }
            filter_.push_back(give(fail));
        }
        filter_.push_back(give(SECCOMP_RET_ALLOW));
#else
        (void)calls;
#endif
    }

    // Applies the filter to the calling process: two prctl calls, nothing allocated. False
    // where it can't.
    bool apply() const
    {
#if !defined(__x86_64__)
        return false;
#else
        const sock_fprog program = {static_cast<unsigned short>(filter_.size()),
                                    const_cast<sock_filter*>(filter_.data())};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
    }

private:
    std::vector<sock_filter> filter_;
};

// Makes the calls fail in this process from now on, for good: for a child made by fork().
inline bool failSystemCalls(std::initializer_list<FailingCall> calls)
{
    return FailingCalls(calls).apply();
}

} // namespace kuta::test
