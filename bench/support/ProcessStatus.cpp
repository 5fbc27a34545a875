// Reading /proc/self/status and /proc/self/io.
#include "ProcessStatus.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Scans a /proc file for the first line beginning with the key and parses the number behind it.
long long Field(const char* file, const char* key) {
    std::ifstream in(file);
    std::string line;
    const std::size_t len = std::strlen(key);
    while (std::getline(in, line)) {
        // atoll skips the padding and stops at the unit: "VmRSS:   1234 kB" gives 1234. The key
        // must include the colon.
        if (line.compare(0, len, key) == 0) return std::atoll(line.c_str() + len);
    }
    return 0;
}

}  // namespace

long StatusKb(const char* key) {
    return static_cast<long>(Field("/proc/self/status", key));
}

long long IoBytes(const char* key) {
    return Field("/proc/self/io", key);
}
