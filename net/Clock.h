// Time as the server connection needs it: a clock that never goes back and one-shot timers
// on the event loop, for the bound on how long a request may wait for its answer and for
// how often a batch tells how far it is. The platform supplies the real ones; tests drive a
// clock of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class ITimer {
public:
    // Destroying a timer stops it; its callback never runs after that.
    virtual ~ITimer() = default;
    // Arms the timer: the callback runs once, `delayMs` from now, from the event loop and
    // never from inside this call. Arming it again replaces the earlier time.
    virtual void Start(int delayMs) = 0;
    virtual void Stop() = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since some fixed point; never less than an earlier reading.
    virtual std::int64_t NowMs() const = 0;
    // A stopped timer that calls `onTimeout` each time it runs out.
    virtual std::unique_ptr<ITimer> CreateTimer(std::function<void()> onTimeout) = 0;
};
