// The server connection's clock and timers on Qt's event loop: a monotonic clock and
// single-shot timers whose callbacks run from the loop (and so also from the nested loop of
// a modal box).
#pragma once

#include <QElapsedTimer>

#include "net/Clock.h"

class CQtClock : public IClock {
public:
    CQtClock();
    std::int64_t NowMs() const override;
    std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) override;

private:
    QElapsedTimer m_elapsed;
};
