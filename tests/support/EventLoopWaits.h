// Waiting in the event loop, for tests that drive sockets, timers and windows.
#pragma once

#include <functional>

// Runs the event loop until `done` holds; false when it still does not after `boundMs`. The
// default bound is far above what a loaded machine needs: it only keeps a broken case from
// hanging, a passing one returns as soon as `done` holds.
bool RunUntil(const std::function<bool()>& done, int boundMs = 20000);

// Runs the event loop for `ms`, so that whatever should not happen has had its chance.
void RunFor(int ms);
