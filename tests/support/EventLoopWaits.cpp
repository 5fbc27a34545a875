// The event-loop waits of the tests.
#include "tests/support/EventLoopWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

// Both waits pump the event loop in short slices against a deadline; RunUntil tests its condition
// before the deadline, so one that already holds gives true even with a bound of 0.
bool RunUntil(const std::function<bool()>& done, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void RunFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}
