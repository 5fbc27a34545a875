// The connection's clock and timers on Qt.
#include "platform/QtClock.h"

#include <QTimer>

#include <utility>

namespace {

// Wraps one single-shot QTimer around a callback; CQtClock hands such timers out as ITimer and
// measures time from its own construction.
class CQtTimer : public ITimer {
public:
    explicit CQtTimer(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout)) {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_onTimeout(); });
    }
    // A negative delay such as -5 becomes 0 and fires from the event loop, not inside this call.
    // Starting a running timer restarts its delay.
    void Start(int delayMs) override { m_timer.start(delayMs < 0 ? 0 : delayMs); }
    void Stop() override { m_timer.stop(); }

private:
    std::function<void()> m_onTimeout;
    QTimer m_timer;
};

}  // namespace

CQtClock::CQtClock() {
    m_elapsed.start();
}

std::int64_t CQtClock::NowMs() const {
    return m_elapsed.elapsed();
}

std::unique_ptr<ITimer> CQtClock::CreateTimer(std::function<void()> onTimeout) {
    return std::make_unique<CQtTimer>(std::move(onTimeout));
}
