// One client per start folder. The first start takes the folder's lock (a lock file in the
// folder, see CFolderLock) before anything reads the stores, and listens for hand-overs on a
// socket in the runtime folder (see HandOver). A later start in the same folder finds the
// lock held, hands its links over to the running client, which brings its window to the
// front, and ends. A lock left by a client that was killed is free again (the kernel drops
// it), so the next start takes it over and replaces the socket that client left.
//
// A folder where no lock file can be made (read-only, or a file system without locks) is
// locked by a file beside the socket instead: that still keeps out a second client of this
// user on this machine, and no one can write the stores there anyway.
#pragma once

#include <QString>

#include <memory>

#include "platform/FolderLock.h"
#include "platform/HandOver.h"

class CInstanceGuard {
public:
    // The lock file's name in the start folder.
    static constexpr const char* kLockFileName = ".kavex-client.lock";
    // How long a start waits for a running client that does not answer, or that is ending
    // (its lock is free once it has saved).
    static constexpr int kClaimBoundMs = 10000;

    enum class EClaim {
        kFirst,       // this process holds the folder now and runs the window
        kHandedOver,  // the running client took the links; this process ends
        kFailed,      // neither: m_strMessage says why
    };
    struct COutcome {
        EClaim m_eClaim = EClaim::kFailed;
        // kFailed: why, in German. kFirst: a warning when the folder could only be locked
        // for this user, or links cannot be handed over to this client; else empty.
        QString m_strMessage;
    };

    CInstanceGuard();
    ~CInstanceGuard();

    // `canonicalFolder` is the start folder with every link resolved, so that two names of
    // one folder meet at one lock and one socket.
    COutcome Claim(const QString& canonicalFolder, const CHandOver& request,
                   int boundMs = kClaimBoundMs);
    // After kFirst: where the hand-overs arrive (nullptr when the socket could not be set
    // up; m_strMessage said so).
    CHandOverServer* Server() const { return m_server.get(); }

private:
    CFolderLock m_lock;
    std::unique_ptr<CHandOverServer> m_server;
};
