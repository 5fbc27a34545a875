// The connection that comes back by itself.
#include "app/Reconnect.h"

#include <algorithm>

// Moves between idle, waiting and attempting. Lost and AttemptFailed enter a pause through Wait,
// Tick ends it by calling m_attempt, and the outcome reported back leads to a longer pause or to
// idle. m_timer only prompts a look; m_clock against m_llDueMs decides.
CReconnect::CReconnect(std::function<void()> attempt, std::function<void(int)> waiting,
                       QObject* parent)
    : QObject(parent), m_attempt(std::move(attempt)), m_waiting(std::move(waiting)) {
    m_monotonic.start();
    m_clock = [this] { return m_monotonic.elapsed(); };
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

void CReconnect::Lost() {
    Wait(kFirstPauseS);
}

void CReconnect::AttemptFailed() {
    // A failure reported after Stop or during a pause changes nothing.
    if (m_eState != EState::kAttempting) return;
    Wait(std::min(m_iPauseS * 2, kLongestPauseS));
}

void CReconnect::LoggedIn() {
    m_timer.stop();
    m_eState = EState::kIdle;
    m_iPauseS = kFirstPauseS;
}

void CReconnect::Stop() {
    LoggedIn();
}

int CReconnect::SecondsLeft() const {
    if (m_eState != EState::kWaiting) return 0;
    const qint64 left = m_llDueMs - m_clock();
    // 1 ms left gives 1 and 1001 ms give 2, so 0 means the pause is over.
    return left <= 0 ? 0 : static_cast<int>((left + 999) / 1000);
}

void CReconnect::Wait(int pauseS) {
    m_iPauseS = pauseS;
    m_eState = EState::kWaiting;
    m_llDueMs = m_clock() + static_cast<qint64>(pauseS) * 1000;
    m_iShownLeft = -1;
    m_timer.start();
    Tick();
}

void CReconnect::Tick() {
    if (m_eState != EState::kWaiting) return;
    if (m_clock() >= m_llDueMs) {
        // Timer and state change before the call: an attempt failing inside it must pass
        // AttemptFailed's check, and the timer its new pause starts must not be stopped
        // afterwards.
        m_timer.stop();
        m_eState = EState::kAttempting;
        // The attempt may end at once (no port to try, a refusal): its outcome comes back
        // through AttemptFailed or LoggedIn before this returns.
        if (m_attempt) m_attempt();
        return;
    }
    const int left = SecondsLeft();
    if (left != m_iShownLeft) {
        m_iShownLeft = left;
        if (m_waiting) m_waiting(left);
    }
}
