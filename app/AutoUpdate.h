// The automatic update of the list: while it is on, the status batch that "Update" starts
// runs again and again, each one a pause after the previous one has ended. It looks at the
// connection on a short tick and starts a batch only when the connection can take one (a
// direct login, nothing outstanding); otherwise it tries again at a later tick.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class CAutoUpdate : public QObject {
    Q_OBJECT

public:
    // What the connection can do right now.
    enum class EConnection {
        Unavailable,  // not logged in directly (no connection, or proxy mode)
        Busy,         // a request or a batch is outstanding
        Idle,         // logged in, nothing outstanding
    };
    // The pause between the end of one batch and the start of the next.
    static constexpr int kPauseMs = 5000;
    // How often the connection is looked at while the update is on.
    static constexpr int kTickMs = 250;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    CAutoUpdate(std::function<EConnection()> connection, std::function<void()> startBatch,
                QObject* parent = nullptr);

    void SetEnabled(bool on);
    bool IsEnabled() const { return m_bEnabled; }
    // A clock of the test's own in place of the monotonic one.
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // One look at the connection: the timer calls it every kTickMs while the update is on.
    void Tick();

private:
    std::function<EConnection()> m_connection;
    std::function<void()> m_startBatch;
    Clock m_clock;
    QElapsedTimer m_monotonic;
    QTimer m_timer;
    bool m_bEnabled = false;
    // Since when the connection has been seen idle without a batch of ours being started;
    // empty while it is busy or unavailable. A batch is due once it has been idle a pause.
    std::optional<qint64> m_idleSince;
    // Set when the update is switched on: when the connection is idle right then, the first
    // batch starts at once.
    bool m_bDueNow = false;
};
