// The link list of the main window with 1,000,000 links (and 100,000), in one process on the
// offscreen platform: the memory the loaded list holds per link, beside the bytes links.dat
// keeps of it, with the filter and the sort's index and without; a keystroke in the filter
// line until the narrowed list is painted, and the UI thread's longest block meanwhile (a
// 1 ms timer's largest gap); typing fast, each keystroke cancelling the one before; sorting by
// each column; removing 100,000 selected links, and what the stores write for it; dropping
// and pasting 100,000 URLs beside the import of the same links from a file.
//
// Usage: bench_list [--links N] [--folder DIR]
#include <malloc.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include "platform/Translation.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "BenchLinks.h"
#include "PrivatePreferences.h"
#include "ProcessStatus.h"
#include "app/ClientApp.h"
#include "app/LinkListModel.h"
#include "app/MainDialog.h"
#include "model/Data.h"
#include "model/Journal.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/ListCtrl.h"
#include "platform/QtFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Bytes the allocator has handed out (small blocks and mapped ones).
double HeapBytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// The largest gap between the ticks of a 1 ms timer.
class CStallProbe {
public:
    CStallProbe() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_max = std::max(m_max, Ms(m_last, now));
            m_last = now;
        });
    }
    void Start() {
        m_max = 0;
        m_last = Clock::now();
        m_timer.start(1);
    }
    double Stop() {
        m_timer.stop();
        return std::max(m_max, Ms(m_last, Clock::now()));
    }

private:
    QTimer m_timer;
    Clock::time_point m_last{};
    double m_max = 0;
};

class CPathDialogs : public IFileDialogService {
public:
    CFileDialogResult Run(const CFileDialogRequest&) override {
        return CQtFileDialogService::Accepted(QString::fromStdString(m_strPath));
    }
    std::string m_strPath;
};

// Runs the event loop until `done` (or 60 s).
void Until(const std::function<bool()>& done) {
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!done() && Clock::now() < end) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

struct CTimed {
    double ms = 0;     // from the action to the list painted
    double stall = 0;  // the UI thread's longest block meanwhile
};

// Does `act`, waits until the list's query is in place, paints the list, and measures.
CTimed Measure(CMainDialog& w, CStallProbe& probe, const std::function<void()>& act) {
    probe.Start();
    const auto t0 = Clock::now();
    act();
    Until([&] { return !w.ListModel().Computing(); });
    w.m_listCtrl->viewport()->repaint();
    CTimed r;
    r.ms = Ms(t0, Clock::now());
    // A few more ticks, so a block right at the end is seen too.
    const auto settle = Clock::now();
    while (Ms(settle, Clock::now()) < 20) QApplication::processEvents(QEventLoop::AllEvents, 2);
    r.stall = probe.Stop();
    return r;
}

int Run(std::size_t n, const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string linksPath = JoinPath(folder, kLinksFileName);
    {
        const CLinkArray links = MakeBenchLinks(n);
        if (!SaveLinks(linksPath, links, false).m_bOk ||
            !SaveSettings(JoinPath(folder, kSettingsFileName), CData(), false).m_bOk) {
            std::fprintf(stderr, "bench_list: cannot write the stores in %s\n", folder.c_str());
            return 1;
        }
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(linksPath));
    malloc_trim(0);

    CRecordingMessageBoxService boxes;
    CPathDialogs files;
    CNoPasswordStore passwords;
    const double heapBefore = HeapBytes();
    const long rssBefore = StatusKb("VmRSS:");
    CMainDialog w(boxes, files, passwords);
    w.SetStartDir(folder);
    int status = 0;
    QTimer::singleShot(0, &w, [&] {
        // The file's bytes are given back on a thread of their own after the load.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        malloc_trim(0);
        const double held = HeapBytes() - heapBefore;
        const double rss = (StatusKb("VmRSS:") - rssBefore) * 1024.0;
        std::printf("\n%zu links; links.dat %.1f MB = %.0f bytes per link\n", w.m_links.size(),
                    fileBytes / 1e6, fileBytes / n);
        std::printf(
            "Memory held by the loaded window (heap, allocator's count): %.0f bytes per "
            "link (RSS %.0f)\n",
            held / n, rss / n);
        CStallProbe probe;
        // A user types into a window that is up and painted: its first paint (every control,
        // the fonts' first glyphs, the whole window once it is exposed) is no keystroke's cost.
        w.repaint();
        const auto exposed = Clock::now() + std::chrono::milliseconds(300);
        while (Clock::now() < exposed) QApplication::processEvents(QEventLoop::AllEvents, 10);

        // A keystroke in the filter line: "p" matches every link, "package-0012" a few.
        auto* filter = w.Item<QLineEdit>(1101);
        std::printf("\nFilter keystrokes (typed one after the other, each waited for)\n");
        std::printf("%-22s %10s %10s %12s\n", "text", "rows", "ms", "max block ms");
        double worstFilter = 0, worstFilterStall = 0;
        for (const char* text : {"p", "pa", "pac", "package-00", "package-0012", "package-00123",
                                 "PACKAGE-0012345.ISO", "mirror.example.org", ""}) {
            const CTimed t = Measure(w, probe, [&] { filter->setText(QString::fromLatin1(text)); });
            std::printf("%-22s %10d %10.1f %12.1f\n", *text ? text : "(emptied)",
                        w.ListModel().rowCount(), t.ms, t.stall);
            worstFilter = std::max(worstFilter, t.ms);
            worstFilterStall = std::max(worstFilterStall, t.stall);
        }
        // Typed fast: a key every 20 ms, each cancelling the query before it.
        {
            const std::string word = "package-00999";
            probe.Start();
            const auto t0 = Clock::now();
            for (std::size_t i = 1; i <= word.size(); ++i) {
                filter->setText(QString::fromStdString(word.substr(0, i)));
                const auto until = Clock::now() + std::chrono::milliseconds(20);
                while (Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 2);
            }
            const auto tLast = Clock::now();
            Until([&] { return !w.ListModel().Computing(); });
            w.m_listCtrl->viewport()->repaint();
            const double afterLast = Ms(tLast, Clock::now());
            const double stall = probe.Stop();
            std::printf(
                "typed fast (%zu keys in %.0f ms): last key to painted %.1f ms, max "
                "block %.1f ms, rows %d\n",
                word.size(), Ms(t0, tLast), afterLast, stall, w.ListModel().rowCount());
            worstFilterStall = std::max(worstFilterStall, stall);
            worstFilter = std::max(worstFilter, afterLast);
        }
        filter->clear();
        Until([&] { return !w.ListModel().Computing(); });

        // Sorting by each column, then back to the list's order.
        std::printf("\nSorting (click on a heading until the list is painted)\n");
        std::printf("%-12s %12s %12s %14s\n", "column", "ascending", "descending", "max block ms");
        const char* names[] = {"F I L E", "Size", "Status", "Error"};
        double worstSort = 0, worstSortStall = 0;
        for (int c = 0; c < 4; ++c) {
            const CTimed up = Measure(w, probe, [&] { w.OnHeaderClicked(c); });
            const CTimed down = Measure(w, probe, [&] { w.OnHeaderClicked(c); });
            const CTimed back = Measure(w, probe, [&] { w.OnHeaderClicked(c); });
            std::printf("%-12s %9.1f ms %9.1f ms %14.1f\n", names[c], up.ms, down.ms,
                        std::max({up.stall, down.stall, back.stall}));
            worstSort = std::max({worstSort, up.ms, down.ms});
            worstSortStall = std::max({worstSortStall, up.stall, down.stall, back.stall});
        }
        // The memory with a filter and a sort standing: their index.
        w.OnHeaderClicked(1);
        filter->setText("p");
        Until([&] { return !w.ListModel().Computing(); });
        malloc_trim(0);
        const double heldIndexed = HeapBytes() - heapBefore;
        std::printf("\nMemory with a filter and a sort standing: %.0f bytes per link (%.0f more)\n",
                    heldIndexed / n, (heldIndexed - held) / n);
        w.OnHeaderClicked(1);
        w.OnHeaderClicked(1);
        filter->clear();
        Until([&] { return !w.ListModel().Computing(); });

        // Removing 100,000 selected links: a block of rows, and every tenth row.
        std::printf("\nRemoving 100,000 selected links (Del, the question answered)\n");
        const std::size_t removeN = std::min<std::size_t>(100000, w.m_links.size() / 4);
        const double journalBefore = std::filesystem::exists(JoinPath(folder, kJournalFileName))
                                         ? static_cast<double>(std::filesystem::file_size(
                                               JoinPath(folder, kJournalFileName)))
                                         : 0;
        double worstRemove = 0;
        for (int kind = 0; kind < 2; ++kind) {
            QItemSelection selection;
            const int rows = w.m_listCtrl->model()->rowCount();
            if (kind == 0) {
                const int top = rows / 3;
                selection.select(
                    w.m_listCtrl->model()->index(top, 0),
                    w.m_listCtrl->model()->index(top + static_cast<int>(removeN) - 1, 3));
            } else {
                for (std::size_t i = 0; i < removeN; ++i) {
                    const int r = static_cast<int>(i * 10 % static_cast<std::size_t>(rows));
                    selection.append(QItemSelectionRange(w.m_listCtrl->model()->index(r, 0),
                                                         w.m_listCtrl->model()->index(r, 3)));
                }
            }
            w.m_listCtrl->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            const std::size_t before = w.m_links.size();
            boxes.Answer(IDYES);
            const CTimed t = Measure(w, probe, [&] { w.OnRemoveSelected(); });
            std::printf("%-28s %zu removed in %.1f ms (max block %.1f ms)\n",
                        kind == 0 ? "a block of rows:" : "every tenth row:",
                        before - w.m_links.size(), t.ms, t.stall);
            worstRemove = std::max(worstRemove, t.ms);
        }
        // What the stores take: the journal's records (appended about once a second),
        // links.dat as it was.
        const auto linksTime = std::filesystem::last_write_time(linksPath);
        const auto waitEnd = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < waitEnd) QApplication::processEvents(QEventLoop::AllEvents, 20);
        const bool linksRewritten = std::filesystem::last_write_time(linksPath) != linksTime;
        const double journalAfter = std::filesystem::exists(JoinPath(folder, kJournalFileName))
                                        ? static_cast<double>(std::filesystem::file_size(
                                              JoinPath(folder, kJournalFileName)))
                                        : 0;
        std::printf("the stores: %.0f journal bytes for both removals; links.dat (%.0f MB) %s\n",
                    journalAfter - journalBefore, fileBytes / 1e6,
                    linksRewritten ? "rewritten" : "not rewritten");

        // 100,000 URLs dropped, pasted, and imported from a file.
        std::printf("\nDropping, pasting and importing 100,000 URLs\n");
        std::string text;
        for (std::size_t i = 0; i < 100000; ++i) {
            char url[128];
            std::snprintf(url, sizeof url, "http://drop.example.org/pub/v%zu/file-%07zu.tar.gz\r\n",
                          i % 17, i);
            text += url;
        }
        const std::string importPath = JoinPath(folder, "import.txt");
        {
            FILE* f = std::fopen(importPath.c_str(), "wb");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        auto timeIt = [&](const char* what, const std::function<void()>& act) {
            const std::size_t before = w.m_links.size();
            probe.Start();
            const auto t0 = Clock::now();
            act();
            w.m_listCtrl->viewport()->repaint();
            const double ms = Ms(t0, Clock::now());
            const double stall = probe.Stop();
            std::printf("%-34s %zu links in %.1f ms (max block %.1f ms)\n", what,
                        w.m_links.size() - before, ms, stall);
            return ms;
        };
        QMimeData mime;
        mime.setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
        const double dropped = timeIt("dropped on the list (text):", [&] { w.OnListDrop(mime); });
        QApplication::clipboard()->setText(mime.text());
        const double pasted = timeIt("pasted (Ctrl+V):", [&] { w.OnPaste(); });
        files.m_strPath = importPath;
        boxes.Answer(IDNO);
        const double imported =
            timeIt("imported (Datei > Importieren):", [&] { w.OnImportLinkFile(); });

        std::printf("\nGoals\n");
        std::printf("memory at most 250 bytes per link, filter and sort included: %.0f, %s\n",
                    heldIndexed / n, heldIndexed / n <= 250 ? "holds" : "MISSED");
        std::printf("a keystroke painted within 100 ms: worst %.1f ms, %s\n", worstFilter,
                    worstFilter <= 100 ? "holds" : "MISSED");
        std::printf(
            "the UI thread never blocked more than 16 ms by the filter: worst %.1f ms, %s\n",
            worstFilterStall, worstFilterStall <= 16 ? "holds" : "MISSED");
        std::printf("sorting painted within 300 ms: worst %.1f ms (max block %.1f ms), %s\n",
                    worstSort, worstSortStall, worstSort <= 300 ? "holds" : "MISSED");
        std::printf("removing 100,000 within 300 ms: worst %.1f ms, %s\n", worstRemove,
                    worstRemove <= 300 ? "holds" : "MISSED");
        std::printf("drop and paste as fast as the import: %.1f and %.1f ms against %.1f ms\n",
                    dropped, pasted, imported);
        w.EndDialog(0);
    });
    w.DoModal();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const CPrivatePreferences preferences;
    std::size_t n = 1000000;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--links" && i + 1 < argc) {
            n = static_cast<std::size_t>(std::atoll(argv[++i]));
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_list [--links N] [--folder DIR]\n");
            return 2;
        }
    }
    bool own = false;
    if (folder.empty()) {
        char pattern[] = "/tmp/bench_list-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made == nullptr) return 1;
        folder = made;
        own = true;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        const std::string runtime = folder + "/runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    int qargc = 1;
    char arg0[] = "bench_list";
    char* qargv[] = {arg0, nullptr};
    QApplication app(qargc, qargv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);
    std::printf("bench_list: %zu links, stores in %s\n", n, folder.c_str());
    std::fflush(stdout);
    const int rc = Run(n, folder);
    if (own) {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::fflush(stdout);
    // The window and its million links are freed by the process's end.
    std::_Exit(rc);
}
