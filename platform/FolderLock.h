// An exclusive lock on a file, held by this process until it releases it or ends: flock(2)
// on a file that is created when missing and never removed. The kernel drops the lock when
// the process ends however it ends (a crash, SIGKILL), so a file that a dead client left
// behind is simply locked again. The file is never removed because a start that removed it
// would let the next one lock a new file beside the one still held.
#pragma once

#include <string>

class CFolderLock {
public:
    enum class EResult {
        kTaken,        // this process holds the lock now; its pid is in the file
        kHeld,         // another process holds it (HolderPid, when it wrote one)
        kUnavailable,  // the file cannot be made or locked here; `error` says why
    };

    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // One try, without waiting. A lock held already by this object is kept (kTaken).
    EResult TryTake(const std::string& path, std::string& error);
    void Release();
    bool IsHeld() const { return m_iFd >= 0; }
    // The pid the holder wrote into the file, read at the last kHeld; 0 when none.
    long HolderPid() const { return m_lHolderPid; }

private:
    int m_iFd = -1;
    long m_lHolderPid = 0;
};
