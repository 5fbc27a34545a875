// Start-up of the main window with 0, 100,000 and 1,000,000 links in links.dat: the time to
// the first painted window and the peak memory (each run in a fresh process), the extra cost
// per link, scrolling the list to its end, and how long a background save holds the UI
// thread while it serialises the stores.
//
// Usage: bench_startup [--platform offscreen|xcb] [--runs K] [--max-steps S] [--folder DIR]
//   --platform   the Qt platform of the window (default offscreen); for the real X path run
//                it as `xvfb-run -a bench_startup --platform xcb`
//   --runs       fresh processes per list size for the start-up figures (default 3; the
//                median is shown, scrolling is measured in the first)
//   --max-steps  page steps measured per list (default 6000); a longer list is sampled in
//                ten stretches spread over it, the last ending at the last row
//   --folder     where the stores are written (default: a new folder in /tmp, removed after)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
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

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 != 0 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()));
    return v[i];
}

// Notes when the main window was shown and reports its first complete paint (the list drawn
// too) and every later paint of the list.
class CPaintProbe : public QObject {
public:
    explicit CPaintProbe(QWidget& window) : m_window(window) {}

    // Runs once the first paint of the whole window has been handled.
    std::function<void()> m_onFirstPaint;
    // Runs as a paint of the list's rows begins.
    std::function<void()> m_onListPaint;
    Clock::time_point m_shown{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == &m_window &&
            m_shown == Clock::time_point{}) {
            m_shown = Clock::now();
            if (auto* list = m_window.findChild<CListCtrl*>()) m_viewport = list->viewport();
        } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget == m_viewport) {
                m_bListPainted = true;
                if (m_onListPaint) m_onListPaint();
            }
            if (!m_bPainted && widget->window() == &m_window &&
                (m_viewport == nullptr || m_bListPainted)) {
                m_bPainted = true;
                // Posted, so it runs once the whole paint (one backing-store sync) is done.
                QTimer::singleShot(0, &m_window, [this] { m_onFirstPaint(); });
            }
        }
        return false;
    }

private:
    QWidget& m_window;
    QWidget* m_viewport = nullptr;
    bool m_bListPainted = false;
    bool m_bPainted = false;
};

struct CScrollFigures {
    std::vector<double> steps;  // ms per page step, until painted
    int missed = 0;             // moves after which no paint came within two seconds
    int pages = 0;              // page steps from the first row to the last
    std::vector<double> jumps;  // ms for a jump from the top straight to the end
};

// Scrolls the list from the window's own event loop, one move at a time: a move, then the
// loop runs until the list's paint for it has been handled, then the next move. Page steps
// as a click on the scroll bar's track gives them, in one stretch over the whole list when
// it has no more than `maxSteps` pages, else in ten stretches spread over it; then jumps
// from the top straight to the end.
class CScrollRunner {
public:
    CScrollRunner(CListCtrl& list, int maxSteps, std::function<void(const CScrollFigures&)> done)
        : m_list(list), m_bar(*list.verticalScrollBar()), m_done(std::move(done)) {
        m_guard.setSingleShot(true);
        QObject::connect(&m_guard, &QTimer::timeout, &m_list, [this] {
            if (!m_bWaiting) return;
            m_bWaiting = false;
            ++m_figures.missed;
            Next();
        });
        Plan(maxSteps);
    }

    void Start() { Next(); }

    // The list's paint began; its end is when the posted call runs.
    void OnListPaint() {
        if (!m_bWaiting) return;
        m_bWaiting = false;
        m_guard.stop();
        QTimer::singleShot(0, &m_list, [this] {
            const double ms = Ms(m_tMove, Clock::now());
            const EKind kind = m_moves[m_iNext - 1].kind;
            if (kind == kStep) m_figures.steps.push_back(ms);
            if (kind == kJump) m_figures.jumps.push_back(ms);
            Next();
        });
    }

private:
    enum EKind { kPlace, kStep, kJump };
    struct CMove {
        EKind kind;
        int value;  // kPlace, kJump: where the bar goes
    };

    void Plan(int maxSteps) {
        const int max = m_bar.maximum();
        const int page = std::max(1, m_bar.pageStep());
        m_figures.pages = (max - m_bar.minimum() + page - 1) / page;
        if (max <= 0) return;
        const int stretches = m_figures.pages > maxSteps ? 10 : 1;
        const int perStretch = stretches == 1 ? m_figures.pages : maxSteps / stretches;
        for (int s = 0; s < stretches; ++s) {
            int from = 0;
            if (stretches > 1) {
                const long span = long{max} - long{perStretch} * page;
                from = static_cast<int>(std::max(0L, span * s / (stretches - 1)));
            }
            m_moves.push_back({kPlace, from});
            for (int i = 0; i < perStretch; ++i) m_moves.push_back({kStep, 0});
        }
        for (int i = 0; i < 5; ++i) {
            m_moves.push_back({kPlace, 0});
            m_moves.push_back({kJump, max});
        }
    }

    void Next() {
        while (m_iNext < m_moves.size()) {
            const CMove move = m_moves[m_iNext++];
            const int before = m_bar.value();
            m_bWaiting = true;
            m_tMove = Clock::now();
            if (move.kind == kStep) {
                m_bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
            } else {
                m_bar.setValue(move.value);
            }
            if (m_bar.value() != before) {
                m_guard.start(2000);
                return;
            }
            m_bWaiting = false;  // already there: nothing to paint
        }
        m_done(m_figures);
    }

    CListCtrl& m_list;
    QScrollBar& m_bar;
    std::function<void(const CScrollFigures&)> m_done;
    std::vector<CMove> m_moves;
    std::size_t m_iNext = 0;
    bool m_bWaiting = false;
    Clock::time_point m_tMove{};
    QTimer m_guard;
    CScrollFigures m_figures;
};

// One run in a fresh process: the main window over the stores in `dir`.
int RunChild(const std::string& platform, const std::string& dir, long long spawnNs,
             bool measureScroll, int maxSteps) {
    const auto tMain = Clock::now();
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    int argc = 1;
    char arg0[] = "bench_startup";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);
    const auto tApp = Clock::now();

    CRecordingMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    const auto tConstruct = Clock::now();
    CMainDialog dlg(boxes, files, passwords);
    dlg.SetStartDir(dir);

    CPaintProbe probe(dlg);
    app.installEventFilter(&probe);
    std::ostringstream out;
    bool done = false;
    std::unique_ptr<CScrollRunner> scroller;

    auto finish = [&](const CScrollFigures* f) {
        if (f != nullptr) {
            const auto over = std::count_if(f->steps.begin(), f->steps.end(),
                                            [](double ms) { return ms >= 16.0; });
            const double stepMax =
                f->steps.empty() ? 0.0 : *std::max_element(f->steps.begin(), f->steps.end());
            const double jumpMax =
                f->jumps.empty() ? 0.0 : *std::max_element(f->jumps.begin(), f->jumps.end());
            out << " pages=" << f->pages << " steps=" << f->steps.size() << " missed=" << f->missed
                << " step_med=" << Median(f->steps) << " step_p99=" << Quantile(f->steps, 0.99)
                << " step_max=" << stepMax << " step_over16=" << over
                << " jump_med=" << Median(f->jumps) << " jump_max=" << jumpMax;

            // What a full save of links.dat does on the UI thread before it hands the bytes
            // over: the window's own serialiser, slice by slice, as the event loop runs it.
            std::vector<double> slices;
            std::vector<double> totals;
            std::size_t bytes = 0;
            for (int i = 0; i < 3; ++i) {
                std::vector<std::string> pieces;
                auto step = CSaveScheduler::EStep::kMore;
                const auto t0 = Clock::now();
                while (step == CSaveScheduler::EStep::kMore) {
                    const auto t = Clock::now();
                    step = dlg.SerializeLinksStep(pieces);
                    slices.push_back(Ms(t, Clock::now()));
                }
                totals.push_back(Ms(t0, Clock::now()));
                bytes = 0;
                for (const std::string& piece : pieces) bytes += piece.size();
            }
            out << " save_slice_max=" << *std::max_element(slices.begin(), slices.end())
                << " save_hold_med=" << Median(totals) << " save_bytes=" << bytes;
        }
        done = true;
        dlg.EndDialog(0);
    };

    probe.m_onFirstPaint = [&] {
        const auto tPainted = Clock::now();
        out << " links=" << dlg.m_links.size() << " app_ms=" << Ms(tMain, tApp)
            << " window_ms=" << Ms(tConstruct, tPainted)
            << " init_ms=" << Ms(tConstruct, probe.m_shown)
            << " paint_ms=" << Ms(probe.m_shown, tPainted) << " hwm_kb=" << StatusKb("VmHWM:")
            << " rss_kb=" << StatusKb("VmRSS:") << " boxes=" << boxes.Boxes().size();
        if (spawnNs > 0) {
            const auto spawn = Clock::time_point(std::chrono::nanoseconds(spawnNs));
            out << " exec_ms=" << Ms(spawn, tPainted);
        }
        if (!measureScroll || dlg.m_listCtrl == nullptr) {
            finish(nullptr);
            return;
        }
        scroller = std::make_unique<CScrollRunner>(*dlg.m_listCtrl, maxSteps,
                                                   [&](const CScrollFigures& f) { finish(&f); });
        probe.m_onListPaint = [&] { scroller->OnListPaint(); };
        scroller->Start();
    };
    // A window that never paints must not hang the run.
    QTimer::singleShot(300000, &dlg, [&] { dlg.EndDialog(-2); });

    dlg.DoModal();
    app.removeEventFilter(&probe);
    probe.m_onListPaint = nullptr;
    scroller.reset();
    if (!done) {
        std::fprintf(stderr, "bench_startup: the window was never painted\n");
        return 1;
    }
    std::printf("RESULT%s\n", out.str().c_str());
    std::fflush(stdout);
    // The links are freed by the process's end; the figures are out.
    std::_Exit(0);
}

// --- the parent: writes the stores, runs a child per measurement, prints the table

using CFigures = std::map<std::string, double>;

bool ParseResult(const std::string& text, CFigures& figures) {
    const auto at = text.find("RESULT");
    if (at == std::string::npos) return false;
    std::istringstream in(text.substr(at + 6));
    std::string item;
    while (in >> item) {
        const auto eq = item.find('=');
        if (eq != std::string::npos) figures[item.substr(0, eq)] = std::atof(item.c_str() + eq + 1);
    }
    return true;
}

// Runs this program again as a child over `dir`; its stderr goes to `log`.
bool RunChildProcess(const std::string& self, const std::string& platform, const std::string& dir,
                     bool scroll, int maxSteps, const std::string& log, CFigures& figures) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return false;
    const long long spawnNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
            .count();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) ::dup2(err, 2);
        ::close(pipeFds[0]);
        const std::string ns = std::to_string(spawnNs);
        const std::string steps = std::to_string(maxSteps);
        const char* args[] = {self.c_str(), "--child",          platform.c_str(), dir.c_str(),
                              ns.c_str(),   scroll ? "1" : "0", steps.c_str(),    nullptr};
        ::execv(self.c_str(), const_cast<char* const*>(args));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<std::size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && ParseResult(text, figures);
}

// A fresh folder holding the stores of `master`: hard links, so the runs read the same
// bytes without copying them (the window saves through a new file and a rename, which
// leaves the master's files alone).
bool FreshFolder(const std::string& master, const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!fs::create_directories(dir, ec)) return false;
    for (const char* name : {kSettingsFileName, kLinksFileName}) {
        const fs::path from = fs::path(master) / name;
        const fs::path to = fs::path(dir) / name;
        fs::create_hard_link(from, to, ec);
        if (ec && !fs::copy_file(from, to, ec)) return false;
    }
    return true;
}

std::string MakeTempFolder() {
    char pattern[] = "/tmp/bench_startup-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? made : "";
}

std::string SelfPath() {
    std::error_code ec;
    const auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

int RunParent(const std::string& platform, int runs, int maxSteps, std::string folder) {
    const bool ownFolder = folder.empty();
    if (ownFolder) folder = MakeTempFolder();
    if (folder.empty() ||
        (!std::filesystem::exists(folder) && !std::filesystem::create_directories(folder))) {
        std::fprintf(stderr, "bench_startup: no folder for the stores\n");
        return 1;
    }
    // Qt wants a private runtime folder; the desktop's is not there under xvfb-run.
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string runtime = folder + "/runtime";
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    const std::string self = SelfPath();
    const std::size_t sizes[] = {0, 100000, 1000000};
    std::printf("bench_startup: platform %s, %d run(s) per list, stores in %s\n", platform.c_str(),
                runs, folder.c_str());

    struct CRow {
        std::size_t n;
        double fileMb;
        std::vector<CFigures> runs;
        CFigures scroll;
    };
    std::vector<CRow> rows;
    for (const std::size_t n : sizes) {
        const std::string master = folder + "/master-" + std::to_string(n);
        std::filesystem::create_directories(master);
        {
            const CLinkArray links = MakeBenchLinks(n);
            const CSaveResult l = SaveLinks(JoinPath(master, kLinksFileName), links, false);
            const CSaveResult s = SaveSettings(JoinPath(master, kSettingsFileName), CData(), false);
            if (!l.m_bOk || !s.m_bOk) {
                std::fprintf(stderr, "bench_startup: cannot write the stores in %s: %s%s\n",
                             master.c_str(), l.m_strError.c_str(), s.m_strError.c_str());
                return 1;
            }
        }
        CRow row{n, std::filesystem::file_size(JoinPath(master, kLinksFileName)) / 1e6, {}, {}};
        for (int r = 0; r < runs; ++r) {
            const std::string dir = folder + "/run-" + std::to_string(n) + "-" + std::to_string(r);
            const std::string log = dir + ".log";
            CFigures f;
            if (!FreshFolder(master, dir) ||
                !RunChildProcess(self, platform, dir, r == 0, maxSteps, log, f)) {
                std::fprintf(stderr, "bench_startup: the run with %zu links failed (see %s)\n", n,
                             log.c_str());
                return 1;
            }
            if (f["links"] != static_cast<double>(n) || f["boxes"] != 0) {
                std::fprintf(stderr,
                             "bench_startup: the window showed %.0f of %zu links and %.0f "
                             "message box(es)\n",
                             f["links"], n, f["boxes"]);
                return 1;
            }
            if (r == 0) row.scroll = f;
            row.runs.push_back(f);
        }
        rows.push_back(std::move(row));
    }

    auto med = [](const CRow& row, const char* key) {
        std::vector<double> v;
        for (const auto& f : row.runs) v.push_back(f.at(key));
        return Median(v);
    };

    std::printf("\nStart-up to the first painted window (median of %d fresh processes)\n", runs);
    std::printf("%9s %10s %10s %10s %10s %10s %11s %10s\n", "links", "file MB", "exec ms",
                "window ms", "load ms", "paint ms", "VmHWM MB", "VmRSS MB");
    for (const auto& row : rows) {
        std::printf("%9zu %10.1f %10.1f %10.1f %10.1f %10.1f %11.1f %10.1f\n", row.n, row.fileMb,
                    med(row, "exec_ms"), med(row, "window_ms"), med(row, "init_ms"),
                    med(row, "paint_ms"), med(row, "hwm_kb") / 1024, med(row, "rss_kb") / 1024);
    }
    std::printf(
        "  exec: from fork to painted (loading, QApplication); window: from building\n"
        "  the main window to painted; load: building, reading the stores, until\n"
        "  shown; paint: shown to the first paint handled\n");

    std::printf("\nExtra cost per link against the empty list\n");
    const CRow& empty = rows.front();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const CRow& row = rows[i];
        const double addedMs = med(row, "window_ms") - med(empty, "window_ms");
        const double addedKb = med(row, "hwm_kb") - med(empty, "hwm_kb");
        std::printf("%9zu links: +%.0f ms (%.2f us/link), +%.1f MB peak (%.0f bytes/link)\n", row.n,
                    addedMs, addedMs * 1000 / row.n, addedKb / 1024, addedKb * 1024 / row.n);
    }

    std::printf("\nScrolling the list in page steps to the last row (until painted)\n");
    std::printf("%9s %8s %8s %8s %9s %9s %9s %8s %10s %10s %12s %12s\n", "links", "pages", "steps",
                "missed", "med ms", "p99 ms", "max ms", ">=16ms", "jump med", "jump max",
                "save slice", "serialise");
    for (const auto& row : rows) {
        const CFigures& f = row.scroll;
        auto get = [&](const char* k) {
            const auto it = f.find(k);
            return it == f.end() ? 0.0 : it->second;
        };
        std::printf(
            "%9zu %8.0f %8.0f %8.0f %9.2f %9.2f %9.2f %8.0f %10.2f %10.2f %9.1f ms %9.1f ms\n",
            row.n, get("pages"), get("steps"), get("missed"), get("step_med"), get("step_p99"),
            get("step_max"), get("step_over16"), get("jump_med"), get("jump_max"),
            get("save_slice_max"), get("save_hold_med"));
    }
    std::printf(
        "  save slice: the longest slice of a background save's serialising on the UI\n"
        "  thread (the event loop runs between slices); serialise: all slices together\n"
        "  (median of 3)\n");

    const double added100k = med(rows[1], "window_ms") - med(empty, "window_ms");
    double worstStep = 0;
    double worstP99 = 0;
    for (const auto& row : rows) {
        worstStep =
            std::max(worstStep, row.scroll.count("step_max") ? row.scroll.at("step_max") : 0);
        worstP99 = std::max(worstP99, row.scroll.count("step_p99") ? row.scroll.at("step_p99") : 0);
    }
    std::printf("\nGoal: 100,000 links add at most 300 ms: %.0f ms, %s\n", added100k,
                added100k <= 300 ? "holds" : "MISSED");
    std::printf("Goal: each page step well under 16 ms: worst %.2f ms, p99 %.2f ms, %s\n",
                worstStep, worstP99, worstStep < 16 ? "holds" : "MISSED");

    if (ownFolder) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], "--child") == 0) {
        return RunChild(argv[2], argv[3], std::atoll(argv[4]), std::strcmp(argv[5], "1") == 0,
                        std::atoi(argv[6]));
    }
    // The children inherit the folder.
    const CPrivatePreferences preferences;
    std::string platform = "offscreen";
    std::string folder;
    int runs = 3;
    int maxSteps = 6000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--platform" && hasValue) {
            platform = argv[++i];
        } else if (a == "--runs" && hasValue) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--max-steps" && hasValue) {
            maxSteps = std::max(10, std::atoi(argv[++i]));
        } else if (a == "--folder" && hasValue) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_startup [--platform offscreen|xcb] [--runs K] "
                         "[--max-steps S] [--folder DIR]\n");
            return 2;
        }
    }
    return RunParent(platform, runs, maxSteps, folder);
}
