// The desktop notices for downloads that end: one for a link that finishes on its own, one
// that counts them when a batch finishes several, so the desktop is not flooded. Links
// finishing during a batch wait for its end (or a bound, for a very long batch); a link
// finishing outside one waits a moment for others that come with it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/Link.h"
#include "platform/Notifier.h"

class CFinishNotices : public QObject {
    Q_OBJECT

public:
    // How long after the last finished link a notice waits for more.
    static constexpr int kSettleMs = 500;
    // How long the first finished link waits at most, even while a batch goes on.
    static constexpr int kMaxWaitMs = 10000;
    // How many links a notice for several names; the others are counted.
    static constexpr std::size_t kListed = 5;

    // What one notice tells: the links named in it and how many finished in all.
    struct CFinished {
        std::string m_strName;   // the file name, or the URL when it has none
        bool m_bFailed = false;  // finished with an error text other than "no error"
        std::string m_strError;
    };
    struct CGroup {
        std::vector<CFinished> m_listed;  // the first kListed, in the order they finished
        std::size_t m_nDone = 0;
        std::size_t m_nFailed = 0;
    };

    // `batchRunning` says whether a batch of the connection is still under way.
    CFinishNotices(INotifier& notifier, std::function<bool()> batchRunning,
                   QObject* parent = nullptr);

    // A reply turned the link into "finished".
    void LinkFinished(const CLink& link);
    // Other times, for tests.
    void SetTimes(int settleMs, int maxWaitMs);

    // The notice for a group of at least one link. Texts are Windows-1252.
    static CDesktopNotice Compose(const CGroup& group);

private:
    void OnTimeout();
    void Flush();

    INotifier& m_notifier;
    std::function<bool()> m_batchRunning;
    QTimer m_timer;
    QElapsedTimer m_firstWaiting;
    int m_iSettleMs = kSettleMs;
    int m_iMaxWaitMs = kMaxWaitMs;
    CGroup m_group;
};
