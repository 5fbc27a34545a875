// Plain file reads and writes, and the best of a few runs.
#include "BenchFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

// Reads go through a stream and writes through a raw descriptor, while the timer keeps the minimum
// of its runs.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool PlainWrite(const std::string& path, const std::string& bytes, bool sync) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An error or a write of zero bytes ends the loop with `done` short of the size, which
        // turns the result into false after the descriptor is closed.
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
    }
    if (sync) ::fsync(fd);
    ::close(fd);
    return done == bytes.size();
}

double Best(int runs, const std::function<void()>& f) {
    using Clock = std::chrono::steady_clock;
    // Larger than any real run, so the first one replaces it; with `runs` at 0 it is returned
    // unchanged.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        ::sync();
        const auto a = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - a).count());
    }
    return best;
}
