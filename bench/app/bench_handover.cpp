// One client per start folder, as a user meets it: how long a second start in a folder takes
// to hand its link to the running client and end (the running client holding 0, 100,000 and
// 1,000,000 links), how long a hand-over waits when the client was started just before it
// (the stores still being read), and how long a start takes to take over the lock of a client
// that was killed. The real kavex-client beside this program, offscreen, in a HOME of its own.
//
// Usage: bench_handover [--runs K]   (K hand-overs per list size, default 20; median and worst)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchFiles.h"
#include "BenchLinks.h"
#include "model/Stores.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

fs::path g_client;
fs::path g_home;

pid_t StartClient(const std::vector<std::string>& args) {
    std::vector<std::string> all{g_client.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string home = g_home.string();
    const std::string runtime = (g_home / "runtime").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavex-no-bus", 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitEnd(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Until the client `pid` holds the folder's lock: it writes its pid into the lock file once it
// has it (looked at without locking, which would make the client try again later).
void WaitLockedBy(const fs::path& folder, pid_t pid) {
    const std::string expected = std::to_string(pid) + "\n";
    while (ReadWhole((folder / ".kavex-client.lock").string()) != expected) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A start that hands one link over; its time from fork to its end.
double HandOver(const fs::path& folder, int i) {
    const auto t0 = Clock::now();
    const pid_t pid =
        StartClient({"--folder", folder.string(), "http://example.invalid/h" + std::to_string(i)});
    const int rc = WaitEnd(pid);
    const auto t1 = Clock::now();
    if (rc != 0) std::fprintf(stderr, "bench_handover: a hand-over ended with %d\n", rc);
    return Ms(t0, t1);
}

struct CFigures {
    double median = 0;
    double worst = 0;
};
CFigures Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    }
    g_client = fs::canonical("/proc/self/exe").parent_path() / "kavex-client";
    char templ[] = "/tmp/bench-handover-XXXXXX";
    if (::mkdtemp(templ) == nullptr) return 1;
    g_home = templ;
    fs::create_directory(g_home / "runtime");
    fs::permissions(g_home / "runtime", fs::perms::owner_all);

    std::printf("%-10s %22s %22s %24s\n", "links", "hand-over median/worst", "while loading",
                "after a kill (take-over)");
    for (const std::size_t n : {std::size_t(0), std::size_t(100000), std::size_t(1000000)}) {
        const fs::path folder = g_home / ("f" + std::to_string(n));
        fs::create_directories(folder);
        std::string bytes;
        if (!LinksToBytes(MakeBenchLinks(n), bytes)) return 1;
        if (!PlainWrite((folder / "links.dat").string(), bytes)) return 1;

        // A hand-over right after the client's start waits for its stores.
        const pid_t first = StartClient({"--folder", folder.string()});
        WaitLockedBy(folder, first);
        const double loading = HandOver(folder, -1);
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) times.push_back(HandOver(folder, i));
        ::kill(first, SIGTERM);
        WaitEnd(first);

        // A killed client's lock: the next start takes it and answers the one after it.
        const pid_t killed = StartClient({"--folder", folder.string()});
        WaitLockedBy(folder, killed);
        HandOver(folder, -2);  // it has read its stores
        ::kill(killed, SIGKILL);
        WaitEnd(killed);
        const auto t0 = Clock::now();
        const pid_t next = StartClient({"--folder", folder.string()});
        WaitLockedBy(folder, next);
        HandOver(folder, -3);  // answered once the new client has read its stores
        const double takeOver = Ms(t0, Clock::now());
        ::kill(next, SIGTERM);
        WaitEnd(next);

        const CFigures f = Of(times);
        std::printf("%-10zu %10.1f / %6.1f ms %19.1f ms %21.1f ms\n", n, f.median, f.worst, loading,
                    takeOver);
    }
    std::error_code ec;
    fs::remove_all(g_home, ec);
    return 0;
}
