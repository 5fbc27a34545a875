// No core file and no reading of the process by others. A process that is not dumpable
// writes no core file whatever the system's core pattern, and ptrace and /proc/<pid>/mem are
// closed to other processes of the user; the size limit of 0 holds even where the system
// dumps undumpable processes too (fs.suid_dumpable = 2). Only the soft limit is lowered, so
// the programs the client starts can have the user's own back.
#include "platform/ProcessProtection.h"

#include <sys/prctl.h>

namespace {

// The soft limit before ProtectProcessMemory lowered it; valid once s_bLowered is set.
rlim_t s_originalSoftLimit = 0;
bool s_bLowered = false;

}  // namespace

CProcessProtection ProtectProcessMemory() {
    CProcessProtection done;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CORE, &limit) == 0) {
        const rlim_t original = limit.rlim_cur;
        limit.rlim_cur = 0;
        done.m_bNoCoreFile = ::setrlimit(RLIMIT_CORE, &limit) == 0;
        if (done.m_bNoCoreFile && !s_bLowered) {
            s_originalSoftLimit = original;
            s_bLowered = true;
        }
    }
    done.m_bNotDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return done;
}

CChildCoreLimit::CChildCoreLimit() {
    if (!s_bLowered) return;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0) return;
    limit.rlim_cur = s_originalSoftLimit;
    m_bRestored = ::setrlimit(RLIMIT_CORE, &limit) == 0;
}

CChildCoreLimit::~CChildCoreLimit() {
    if (!m_bRestored) return;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_CORE, &limit) != 0) return;
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &limit);
}
