// The process's memory holds the login password: no core file is written when the client
// crashes, and no other process of the user may read its memory (ptrace, /proc/<pid>/mem).
// ProtectProcessMemory is called first thing in main().
#pragma once

#include <sys/resource.h>

// What the protection achieved; each part fails only on a kernel that lacks it.
struct CProcessProtection {
    bool m_bNoCoreFile = false;   // the core file size limit is 0
    bool m_bNotDumpable = false;  // PR_SET_DUMPABLE 0
    bool Whole() const { return m_bNoCoreFile && m_bNotDumpable; }
};

CProcessProtection ProtectProcessMemory();

// While it lives, the core file limit is the one the client started with, so that a program
// started now (Programme > Ftp, Telnet) inherits the user's limit, not ours. The client
// stays undumpable meanwhile, which alone keeps the kernel from writing its core.
class CChildCoreLimit {
public:
    CChildCoreLimit();
    ~CChildCoreLimit();
    CChildCoreLimit(const CChildCoreLimit&) = delete;
    CChildCoreLimit& operator=(const CChildCoreLimit&) = delete;

private:
    bool m_bRestored = false;
};
