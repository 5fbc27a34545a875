// "Verbindung halten": after a logged-in connection was lost (not ended by the user), the
// client connects again by itself, after 2 s, and after each attempt that fails twice as long
// as before, 60 s at most: 2, 4, 8, 16, 32, 60, 60 ... A login that succeeds starts the
// pauses at 2 s again; Trennen or a refused login stops it. The pause runs on a clock of its
// own that a test replaces, looked at on a short tick.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class CReconnect : public QObject {
    Q_OBJECT

public:
    static constexpr int kFirstPauseS = 2;
    static constexpr int kLongestPauseS = 60;
    // How often the clock is looked at while a pause runs.
    static constexpr int kTickMs = 250;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    // `attempt` starts an attempt; `waiting` hears how many whole seconds are left of a
    // pause whenever that number changes (for the status line).
    CReconnect(std::function<void()> attempt, std::function<void(int secondsLeft)> waiting,
               QObject* parent = nullptr);

    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // The connection was lost: the first attempt comes after kFirstPauseS.
    void Lost();
    // The attempt did not get as far as the login: the next one after a longer pause.
    void AttemptFailed();
    // The login succeeded: no attempt waits any more, and the next loss starts at 2 s.
    void LoggedIn();
    // Trennen, a refused login, the setting turned off: nothing more is tried.
    void Stop();

    // A pause runs (and an attempt will follow).
    bool IsWaiting() const { return m_eState == EState::kWaiting; }
    // An attempt is under way.
    bool IsAttempting() const { return m_eState == EState::kAttempting; }
    bool IsActive() const { return m_eState != EState::kIdle; }
    // The pause that runs now, or that the next loss or failure starts with.
    int PauseSeconds() const { return m_iPauseS; }
    // Whole seconds left of the running pause, rounded up; 0 when none runs.
    int SecondsLeft() const;

    // One look at the clock: the timer calls it every kTickMs while a pause runs.
    void Tick();

private:
    enum class EState { kIdle, kWaiting, kAttempting };
    void Wait(int pauseS);

    std::function<void()> m_attempt;
    std::function<void(int)> m_waiting;
    Clock m_clock;
    QElapsedTimer m_monotonic;
    QTimer m_timer;
    EState m_eState = EState::kIdle;
    int m_iPauseS = kFirstPauseS;
    qint64 m_llDueMs = 0;
    int m_iShownLeft = -1;
};
