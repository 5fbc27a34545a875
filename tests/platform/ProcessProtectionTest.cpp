// The start-up's protection of the process memory, in a child process of its own (it cannot
// be undone): not dumpable, no core file, and a started program gets the user's own core
// file limit back while the client keeps 0.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/ProcessProtection.h"

namespace {

rlim_t SoftCoreLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_CORE, &limit);
    return limit.rlim_cur;
}

// Runs `check` in a child; its exit status (a bit per failed check).
int InChild(int (*check)()) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(check());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

}  // namespace

TEST(ProcessProtectionTest, TheClientIsNotDumpableAndWritesNoCoreFile) {
    const int failed = InChild([] {
        // As a user's shell may leave it: core files allowed.
        struct rlimit allowed {};
        ::getrlimit(RLIMIT_CORE, &allowed);
        allowed.rlim_cur = allowed.rlim_max;
        ::setrlimit(RLIMIT_CORE, &allowed);
        const rlim_t users = allowed.rlim_cur;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 1) return 1;  // dumpable before

        int bits = 0;
        if (!ProtectProcessMemory().Whole()) bits |= 2;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) bits |= 4;
        if (SoftCoreLimit() != 0) bits |= 8;
        {
            const CChildCoreLimit forProgram;
            if (SoftCoreLimit() != users) bits |= 16;
            if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) bits |= 32;
        }
        if (SoftCoreLimit() != 0) bits |= 64;
        return bits;
    });
    EXPECT_EQ(failed, 0) << "1: dumpable before, 2: not whole, 4: still dumpable, 8: core limit "
                            "not 0, 16: a started program lacks the user's limit, 32: dumpable "
                            "while it starts, 64: the limit did not return to 0";
}
