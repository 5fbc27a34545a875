// Times loading and saving links.dat with 100,000 and 1,000,000 links against a plain read
// and a plain write of the same bytes (loading also on one thread alone), and the peak memory
// a loaded link costs.
// Usage: bench_stores [folder for the files, default: a new folder in /tmp]
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "model/StoreReader.h"
#include "model/Stores.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Peak resident set size in bytes since the last ResetPeak().
long PeakBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

long CurrentBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

// Bytes the allocator has handed out and not got back: what the loaded list itself holds,
// without free memory the allocator keeps for later.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    return static_cast<bool>(out.flush());
}

// Links as the intake makes them, some with a server report.
CLinkArray MakeLinks(std::size_t n) {
    CLinkArray links;
    links.reserve(n);
    char url[128];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(url, sizeof url, "http://downloads.example.org/files/archive-%07zu.zip", i);
        auto link = std::make_unique<CLink>(url, 0, 0, "local");
        link->SetOptions("/srv/downloads", 6, 3, 5);
        link->m_iListID = static_cast<int>(i);
        if (i % 3 == 1) link->SetState(static_cast<int>(i), 1048576, "finished", "no error");
        links.push_back(std::move(link));
    }
    return links;
}

// Into a new buffer each time, as a program that reads the file at start does.
bool PlainRead(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    struct stat st {};
    fstat(fd, &st);
    const auto size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<char[]> bytes(new char[size]);
    std::size_t used = 0;
    while (used < size) {
        const ssize_t r = read(fd, bytes.get() + used, size - used);
        if (r <= 0) break;
        used += static_cast<std::size_t>(r);
    }
    close(fd);
    return used == size;
}

void Report(const char* what, double seconds, std::size_t n, std::size_t bytes, double base) {
    std::printf("  %-34s %9.2f ms %8.1f ns/link %9.1f MB/s", what, seconds * 1e3,
                seconds * 1e9 / static_cast<double>(n), static_cast<double>(bytes) / seconds / 1e6);
    if (base > 0) std::printf("  %5.2fx", seconds / base);
    std::printf("\n");
}

int Run(const std::string& dir, std::size_t n) {
    const int runs = n > 200000 ? 3 : 5;
    const std::string path = JoinPath(dir, "links.dat");
    const std::string plainPath = JoinPath(dir, "plain.dat");

    CLinkArray links = MakeLinks(n);
    std::string bytes;
    LinksToBytes(links, bytes);
    std::printf("%zu links, %zu bytes (%.1f bytes/link)\n", n, bytes.size(),
                static_cast<double>(bytes.size()) / static_cast<double>(n));

    // Saving as the window does it: serialised while written to the temporary file, then
    // renamed; first without the flush to disk (the goal), then with it.
    const double plainWrite = Best(runs, [&] { PlainWrite(plainPath, bytes); });
    const double serialise = Best(runs, [&] {
        std::string out;
        LinksToBytes(links, out);
    });
    const double save = Best(runs, [&] { SaveLinks(path, links, false); });
    const double saveSynced = Best(1, [&] { SaveLinks(path, links); });
    if (ReadWhole(path) != bytes) {
        std::fprintf(stderr, "saved file differs\n");
        return 1;
    }

    // Loading: read and parse, against a plain read of the same file.
    const double plainRead = Best(runs, [&] {
        malloc_trim(0);
        PlainRead(path);
    });
    links.clear();
    links.shrink_to_fit();
    double load = 1e30;
    long peak = 0;
    long retained = 0;
    for (int i = 0; i < runs; ++i) {
        CLinkArray loaded;
        malloc_trim(0);
        const long before = CurrentBytes();
        const std::size_t heapBefore = HeapInUse();
        const bool reset = ResetPeak();
        const auto a = Clock::now();
        const CLoadResult r = LoadLinks(path, loaded);
        load = std::min(load, Seconds(a, Clock::now()));
        if (r.m_eState != CLoadResult::kOk || loaded.size() != n) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        if (reset) peak = std::max(peak, PeakBytes() - before);
        retained = static_cast<long>(HeapInUse() - heapBefore);
    }

    Report("plain write", plainWrite, n, bytes.size(), 0);
    Report("serialise into memory only", serialise, n, bytes.size(), plainWrite);
    Report("save before the flush to disk", save, n, bytes.size(), plainWrite);
    Report("save with fsync and rename", saveSynced, n, bytes.size(), plainWrite);
    Report("plain read", plainRead, n, bytes.size(), 0);
    Report("load (read and parse)", load, n, bytes.size(), plainRead);
    // The same on one thread, for the machine without spare cores.
    const double loadOne = Best(runs, [&] {
        CLinkArray loaded;
        malloc_trim(0);
        CStoreReader::CFileBytes file;
        CStoreReader::ReadFile(path, file, 1);
        CStoreReader::ParseLinks(file.View(), loaded, false, 1);
    });
    Report("load on one thread", loadOne, n, bytes.size(), plainRead);
    if (peak > 0) {
        std::printf("  peak memory while loading: %.1f MB, %.0f bytes per link\n", peak / 1e6,
                    static_cast<double>(peak) / static_cast<double>(n));
    }
    std::printf("  memory held by the loaded list: %.0f bytes per link\n",
                static_cast<double>(retained) / static_cast<double>(n));
    std::printf("  goals: load %.2fx of plain read (<= 3), save %.2fx of plain write (<= 5)\n\n",
                load / plainRead, save / plainWrite);
    unlink(path.c_str());
    unlink(plainPath.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    if (argc > 1) {
        dir = argv[1];
    } else {
        char templ[] = "/tmp/bench-stores-XXXXXX";
        if (!mkdtemp(templ)) {
            std::perror("mkdtemp");
            return 1;
        }
        dir = templ;
    }
    std::printf("files in %s\n", dir.c_str());
    int rc = 0;
    for (const std::size_t n : {std::size_t{100000}, std::size_t{1000000}}) rc |= Run(dir, n);
    if (argc <= 1) rmdir(dir.c_str());
    return rc;
}
