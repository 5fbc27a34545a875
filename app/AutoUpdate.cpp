// The automatic update of the list.
#include "app/AutoUpdate.h"

#include <utility>

CAutoUpdate::CAutoUpdate(std::function<EConnection()> connection, std::function<void()> startBatch,
                         QObject* parent)
    : QObject(parent), m_connection(std::move(connection)), m_startBatch(std::move(startBatch)) {
    m_monotonic.start();
    m_clock = [this] { return m_monotonic.elapsed(); };
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CAutoUpdate::SetEnabled(bool on) {
    if (on == m_bEnabled) {
        return;
    }
    m_bEnabled = on;
    m_idleSince.reset();
    m_bDueNow = on;
    if (on) {
        m_timer.start();
        Tick();
    } else {
        m_timer.stop();
    }
}

void CAutoUpdate::Tick() {
    if (!m_bEnabled) {
        return;
    }
    const EConnection state = m_connection();
    if (state != EConnection::Idle) {
        // A batch (ours, or one the user or the login started) or a command is under way,
        // or there is no direct login: the pause counts from when it is idle again, also
        // for a first batch that could not start at once.
        m_idleSince.reset();
        m_bDueNow = false;
        return;
    }
    const qint64 now = m_clock();
    if (!m_idleSince) {
        m_idleSince = now;
    }
    if (m_bDueNow || now - *m_idleSince >= kPauseMs) {
        m_bDueNow = false;
        m_idleSince.reset();
        // The batch may end at once (no unfinished link): the next tick sees the connection
        // idle again and the pause starts from there.
        m_startBatch();
    }
}
