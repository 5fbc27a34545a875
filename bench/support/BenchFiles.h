// Plain reads and writes of a whole file, the baselines the benchmarks set the stores and the
// window's export and import against, and the best of a few timed runs.
#pragma once

#include <functional>
#include <string>

// All the bytes of the file; empty when it cannot be read.
std::string ReadWhole(const std::string& path);
// Writes `bytes` to a new or emptied file, with an fsync before the close when `sync` holds;
// false when not every byte was written.
bool PlainWrite(const std::string& path, const std::string& bytes, bool sync = false);
// The best of `runs` runs of `f` in seconds: the figure least disturbed by the rest of the
// machine. Dirty pages of the previous run are written out first (untimed), so that no run
// pays for the writeback of another.
double Best(int runs, const std::function<void()>& f);
