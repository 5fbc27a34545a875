// Reading /proc/self/status.
#include "ProcessStatus.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// A missing key or an unreadable file gives 0 as well.
long StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(key);
    while (std::getline(in, line)) {
        // `key` must include the colon: atol skips blanks but returns 0 at a ':'.
        if (line.compare(0, len, key) == 0) return std::atol(line.c_str() + len);
    }
    return 0;
}
