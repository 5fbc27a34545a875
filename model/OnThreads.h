// Runs one piece of work on several threads at once, for the parts of the model that split a
// long list between cores.
#pragma once

#include <thread>
#include <vector>

// Runs f(0) .. f(n-1) on n threads (the calling thread takes part 0) and waits for all.
template <typename F>
void OnThreads(unsigned n, F f) {
    std::vector<std::thread> threads;
    threads.reserve(n);
    for (unsigned t = 1; t < n; ++t) threads.emplace_back([&f, t] { f(t); });
    f(0);
    for (std::thread& t : threads) t.join();
}
