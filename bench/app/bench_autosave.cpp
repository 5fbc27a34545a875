// What keeping the stores saved costs while the batches run: the real main window with its
// real sockets against kavex-sim on 127.0.0.1, a submission batch and a status batch over a
// list of 10,000, 100,000 and 1,000,000 links, each once with saving on and once with it off.
// Figures per batch: requests per second, bytes the process wrote per second (write_bytes of
// /proc/self/io, from the batch's start until the disk holds every change), the UI thread's
// share spent on saving (journal records, hand-overs, slices of full saves), the longest wait
// of a change before it was on disk, and the full saves of links.dat. Then the exit's save.
//
// The 1,000,000 list: its first 250,000 links are local (the submission batch), the rest
// already submitted; the status batch is measured for its first 20 s. The 10,000 list's
// status batch runs again and again for 10 s, long enough for a full save.
// Usage: bench_autosave [--sizes 10000,100000,1000000] [--folder DIR]
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchLinks.h"
#include "PrivatePreferences.h"
#include "ProcessStatus.h"
#include "app/ClientApp.h"
#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/ListCtrl.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Translation.h"
#include "sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLocalOfMillion = 250000;
constexpr double kStatusCapSeconds = 20;
constexpr double kRepeatStatusSeconds = 10;

bool RunUntil(const std::function<bool()>& done, double boundSeconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > boundSeconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

bool Idle(const CMainDialog& w) {
    return !w.m_connection.m_bBusy && !w.m_connection.m_bTransmitting;
}

struct CPhase {
    double seconds = 0;
    std::size_t requests = 0;
    double writtenBytes = 0;
    double untilSavedSeconds = 0;
    double uiSeconds = 0;
    double longestWait = 0;
    std::uint64_t fullSaves = 0;
};

// Measures one batch: `start` begins it, `over` says it has ended (or the phase is long
// enough); then waits until every change is on disk.
CPhase Measure(CMainDialog& w, std::size_t& replies, const std::function<void()>& start,
               const std::function<bool()>& over, double boundSeconds) {
    CPhase p;
    const CSaveScheduler::CFigures before = w.Saver().Figures();
    const long long written = IoBytes("write_bytes:");
    const std::size_t firstReply = replies;
    QElapsedTimer clock;
    clock.start();
    start();
    RunUntil(over, boundSeconds);
    p.seconds = clock.elapsed() / 1000.0;
    p.requests = replies - firstReply;
    // What the changes of the batch cost to the disk: written until the disk holds them
    // (a batch cut short by its time bound goes on, and is measured until the bound).
    if (Idle(w)) RunUntil([&] { return !w.Saver().IsUnsaved(); }, 60);
    p.untilSavedSeconds = clock.elapsed() / 1000.0;
    p.writtenBytes = static_cast<double>(IoBytes("write_bytes:") - written);
    const CSaveScheduler::CFigures after = w.Saver().Figures();
    p.uiSeconds = after.m_dUiSeconds - before.m_dUiSeconds;
    p.longestWait = after.m_dLongestWaitSeconds;
    p.fullSaves = after.m_nFullSaves - before.m_nFullSaves;
    return p;
}

struct CRun {
    std::size_t n = 0;
    double linksBytes = 0;
    bool saving = true;
    CPhase submission, status;
    double exitSeconds = 0;
    bool ok = false;
};

CRun RunOne(const std::string& master, const fs::path& folder, std::size_t n, bool saving) {
    CRun run;
    run.n = n;
    run.linksBytes = static_cast<double>(fs::file_size(fs::path(master) / kLinksFileName));
    run.saving = saving;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    for (const char* name : {kSettingsFileName, kLinksFileName}) {
        fs::copy_file(fs::path(master) / name, folder / name);
    }
    CRecordingMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    CMainDialog dlg(boxes, files, passwords);
    dlg.SetStartDir(folder.string());
    std::size_t replies = 0;
    QTimer::singleShot(0, &dlg, [&] {
        CMainDialog& w = dlg;
        w.Saver().SetSavingOff(!saving);
        QObject::connect(w.m_listCtrl->model(), &QAbstractItemModel::dataChanged,
                         [&] { ++replies; });
        const std::size_t local = n >= 1000000 ? kLocalOfMillion : n;
        // The login starts the submission batch.
        run.submission = Measure(
            w, replies, [&] { w.OnConnect(); },
            [&] { return w.m_bConnected && Idle(w) && replies >= local; }, 600);
        // Update: one STATUS per submitted link that is not finished.
        QElapsedTimer repeat;
        repeat.start();
        const double cap = n >= 1000000 ? kStatusCapSeconds : 600;
        run.status = Measure(
            w, replies, [&] { w.OnUpdateButton(); },
            [&] {
                if (!Idle(w)) return repeat.elapsed() > cap * 1000;
                if (n <= 10000 && repeat.elapsed() < kRepeatStatusSeconds * 1000) {
                    w.OnUpdateButton();
                    return false;
                }
                return true;
            },
            cap + 30);
        QElapsedTimer exitClock;
        exitClock.start();
        run.ok = w.SaveStores();
        run.exitSeconds = exitClock.elapsed() / 1000.0;
        w.EndDialog(0);
    });
    dlg.DoModal();
    return run;
}

void Print(const char* batch, const CRun& r, const CPhase& p) {
    const double rate = p.writtenBytes / 1e6 / p.untilSavedSeconds;
    // Over a batch long enough for full saves: each one writes links.dat once the journal has
    // grown to its size (4 MiB at least). Batches that held a full save show it already.
    const double threshold =
        std::max(r.linksBytes, static_cast<double>(CSaveScheduler::kFoldFloorBytes));
    const double longRun = p.fullSaves > 0 ? rate : rate * (1 + r.linksBytes / threshold);
    std::printf("%9zu %-11s %-4s %9zu %9.0f %9.2f %9.2f %9.2f %8.2f%% %9.2f %6llu\n", r.n, batch,
                r.saving ? "on" : "off", p.requests, p.requests / p.seconds, rate, longRun,
                p.writtenBytes / 1e6, 100.0 * p.uiSeconds / p.seconds, p.longestWait,
                static_cast<unsigned long long>(p.fullSaves));
}

}  // namespace

int main(int argc, char** argv) {
    const CPrivatePreferences preferences;
    std::vector<std::size_t> sizes = {10000, 100000, 1000000};
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sizes" && i + 1 < argc) {
            sizes.clear();
            std::stringstream list(argv[++i]);
            std::string item;
            while (std::getline(list, item, ',')) sizes.push_back(std::stoul(item));
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_autosave [--sizes A,B,C] [--folder DIR]\n");
            return 2;
        }
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const bool ownFolder = folder.empty();
    if (ownFolder) {
        char templ[] = "/tmp/bench_autosave-XXXXXX";
        if (::mkdtemp(templ) == nullptr) return 1;
        folder = templ;
    }
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string runtime = folder + "/runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    int qargc = 1;
    char arg0[] = "bench_autosave";
    char* qargv[] = {arg0, nullptr};
    QApplication app(qargc, qargv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);

    CSimProcess sim;
    std::string error;
    if (!sim.Start({"--duration", "3600000"}, error)) {
        std::fprintf(stderr, "bench_autosave: %s\n", error.c_str());
        return 1;
    }
    CData data;
    data.SetServer("127.0.0.1", sim.ServerPort(), "anna", "", false, "127.0.0.1", 8080);

    std::printf("bench_autosave: stores in %s, kavex-sim on port %d\n\n", folder.c_str(),
                sim.ServerPort());
    std::printf("%9s %-11s %-4s %9s %9s %9s %9s %9s %9s %9s %6s\n", "links", "batch", "save",
                "requests", "req/s", "MB/s", "long MB/s", "MB", "UI share", "wait s", "full");
    std::vector<CRun> runs;
    for (const std::size_t n : sizes) {
        const std::string master = folder + "/master-" + std::to_string(n);
        fs::create_directories(master);
        CLinkArray links = MakeBenchLinks(n);
        const std::size_t local = n >= 1000000 ? kLocalOfMillion : n;
        for (std::size_t i = 0; i < n; ++i) {
            if (i < local) {
                links[i]->SetState(0, 0, "local", "");
            } else {
                links[i]->SetState(static_cast<int>(10000000 + i), 0, "downloading", "no error");
            }
        }
        if (!SaveLinks(JoinPath(master, kLinksFileName), links, false).m_bOk ||
            !SaveSettings(JoinPath(master, kSettingsFileName), data, false).m_bOk) {
            return 1;
        }
        links.clear();
        for (const bool saving : {true, false}) {
            const CRun r =
                RunOne(master, fs::path(folder) / ("run-" + std::to_string(n)), n, saving);
            Print("submission", r, r.submission);
            Print("status", r, r.status);
            if (saving) {
                std::printf("%9zu exit: both stores written whole in %.2f s%s\n", n, r.exitSeconds,
                            r.ok ? "" : " (FAILED)");
            }
            std::fflush(stdout);
            runs.push_back(r);
        }
    }
    std::printf(
        "\n  MB/s: written by this process (write_bytes) from the batch's start until every\n"
        "  change was on disk, over that time; long MB/s: the same over a batch long enough\n"
        "  for its full saves of links.dat (one per journal as long as links.dat); UI share:\n"
        "  of the batch's time; wait: the longest time from a change to the disk holding it;\n"
        "  full: links.dat written whole during the batch\n");
    sim.Stop();
    if (ownFolder) {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    return 0;
}
