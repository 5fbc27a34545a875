// The client's memory while a server floods it: the real main window (offscreen) logged in
// to a peer of this program's own on 127.0.0.1 (a free port), which sends
//   blocks: random 64 KiB blocks without a NUL, as fast as the client takes them, 30 s;
//   status: 50-byte STATUS replies (49 characters and the NUL) at about 5,000 a second, 60 s.
// Each scenario runs in a fresh process; its resident memory is sampled every second. The
// peer is a process of its own, so its memory is not counted.
//
// Usage: bench_flood [blocks|status] [--seconds N] [--shown]
//   blocks|status  one scenario (default: both, each in a fresh process)
//   --seconds      how long the peer sends (default 30 for blocks, 60 for status)
//   --shown        the command window is open during the flood (default: hidden, as after
//                  start)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PeerSockets.h"
#include "ProcessStatus.h"
#include "PrivatePreferences.h"
#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/PasswordStore.h"
#include "platform/MessageBoxService.h"
#include "platform/RecordingFileDialogService.h"

namespace {

using Clock = std::chrono::steady_clock;

double Mb(long kb) {
    return kb / 1024.0;
}

// Boxes are answered at once and not kept: a flood may open many, and a recorder that kept
// them would grow by itself.
class CAnsweringMessageBoxService : public IMessageBoxService {
public:
    long m_nBoxes = 0;

protected:
    int Show(const CMessageBoxRequest& request) override {
        ++m_nBoxes;
        return (request.m_uType & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    }
};

// The peer: accepts one client, answers its LOGIN, floods it for `seconds`, then closes.
// Writes the bytes it sent to `report`.
void RunPeer(int listener, bool blocks, int seconds, int report) {
    const int fd = AcceptLogin(listener);
    if (fd < 0) ::_exit(1);
    long long sent = 0;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    if (blocks) {
        std::mt19937 random(42);
        std::string block(64 * 1024, 'x');
        while (Clock::now() < end) {
            for (char& b : block) b = static_cast<char>(1 + random() % 255);
            if (!SendAll(fd, block)) break;
            sent += static_cast<long long>(block.size());
        }
    } else {
        std::string reply = "STATUS 7 \"flood.iso\" \"\" 100 downloading \"no error\"";
        reply.resize(49, ' ');
        reply.push_back('\0');
        std::string batch;
        for (int i = 0; i < 50; ++i) batch += reply;  // 50 every 10 ms: 5,000 a second
        auto next = Clock::now();
        while (Clock::now() < end) {
            if (!SendAll(fd, batch)) break;
            sent += static_cast<long long>(batch.size());
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }
    ::close(fd);
    [[maybe_unused]] const ssize_t n = ::write(report, &sent, sizeof sent);
    ::_exit(0);
}

struct CResult {
    double loggedInMb = 0;
    double maxMb = 0;
    double endMb = 0;
    double peakMb = 0;
    double receivedMb = 0;
    long boxes = 0;
    std::vector<double> samples;
};

int RunScenario(bool blocks, int seconds, bool shown, int argc, char** argv) {
    int port = 0;
    const int listener = ListenOnLoopback(port);
    if (listener < 0) {
        std::perror("bench_flood: listen");
        return 1;
    }
    int report[2];
    if (::pipe(report) != 0) return 1;
    const pid_t peer = ::fork();
    if (peer == 0) {
        ::close(report[0]);
        RunPeer(listener, blocks, seconds, report[1]);
    }
    ::close(listener);
    ::close(report[1]);

    QApplication app(argc, argv);
    CAnsweringMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kavex-flood-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    CResult result;
    {
        CMainDialog window(boxes, files, passwords);
        window.SetStartDir(dir.string());
        QTimer sampler;
        Clock::time_point start;
        QTimer::singleShot(0, &window, [&] {
            window.m_data.SetServer("127.0.0.1", port, "bench", "bench", false, "", 8080);
            if (shown) window.OnCmd();
            window.OnConnect();
        });
        QObject::connect(&sampler, &QTimer::timeout, &window, [&] {
            const double rss = Mb(StatusKb("VmRSS:"));
            if (result.loggedInMb == 0) {
                if (!window.m_bConnected) return;
                result.loggedInMb = rss;
                start = Clock::now();
                sampler.setInterval(1000);
                return;
            }
            result.samples.push_back(rss);
            result.maxMb = std::max(result.maxMb, rss);
            const bool over = Clock::now() - start > std::chrono::seconds(seconds + 2);
            if (over || !window.m_connection.IsOpen()) {
                result.endMb = rss;
                window.EndDialog(IDOK);
            }
        });
        sampler.start(5);
        window.DoModal();
    }
    long long sent = 0;
    if (::read(report[0], &sent, sizeof sent) != static_cast<ssize_t>(sizeof sent)) sent = 0;
    ::waitpid(peer, nullptr, 0);
    result.peakMb = Mb(StatusKb("VmHWM:"));
    result.receivedMb = static_cast<double>(sent) / (1024.0 * 1024.0);
    result.boxes = boxes.m_nBoxes;
    std::filesystem::remove_all(dir);

    std::printf(
        "%-7s %s  %5.0f MB sent in %d s  RSS logged in %6.1f MB  max %7.1f MB  at end "
        "%7.1f MB  peak %7.1f MB  boxes %ld\n",
        blocks ? "blocks" : "status", shown ? "shown " : "hidden", result.receivedMb, seconds,
        result.loggedInMb, result.maxMb, result.endMb, result.peakMb, result.boxes);
    std::printf("        RSS each second (MB):");
    for (double s : result.samples) std::printf(" %.0f", s);
    std::printf("\n");
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const CPrivatePreferences preferences;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string scenario;
    int seconds = -1;
    bool shown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "blocks" || a == "status") {
            scenario = a;
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atoi(argv[++i]);
        } else if (a == "--shown") {
            shown = true;
        } else {
            std::fprintf(stderr, "usage: bench_flood [blocks|status] [--seconds N] [--shown]\n");
            return 2;
        }
    }
    if (!scenario.empty()) {
        const bool blocks = scenario == "blocks";
        return RunScenario(blocks, seconds > 0 ? seconds : (blocks ? 30 : 60), shown, argc, argv);
    }
    // Both, each in a fresh process, so one's memory does not hide the other's.
    for (const char* s : {"blocks", "status"}) {
        std::vector<std::string> args = {argv[0], s};
        if (seconds > 0) {
            args.push_back("--seconds");
            args.push_back(std::to_string(seconds));
        }
        if (shown) args.push_back("--shown");
        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<char*> raw;
            for (std::string& a : args) raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv("/proc/self/exe", raw.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    }
    return 0;
}
