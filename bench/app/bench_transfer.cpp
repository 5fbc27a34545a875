// Export and import through the main window with 100,000 and 1,000,000 links, each beside a
// plain read or write of the same bytes in the same run, and the load of a links.dat with the
// same links; the window's longest stall during each (a 1 ms timer's largest gap, the
// background save that follows included) and whether the progress dialog showed. Last, what
// the clipboard capture costs per tick while a 10 MB text sits unchanged on the clipboard.
//
// Usage: bench_transfer [--platform offscreen|xcb] [--folder DIR]
//   under xcb (xvfb-run -a bench_transfer --platform xcb) the 10 MB text is owned by xclip,
//   another process, so a read is a real transfer; offscreen it is in-process.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BenchFiles.h"
#include "PrivatePreferences.h"
#include "app/ClientApp.h"
#include "app/MainDialog.h"
#include "dialogs/ExportDialog.h"
#include "model/LinkFile.h"
#include "model/PasswordStore.h"
#include "model/Stores.h"
#include "platform/ClipboardWatcher.h"
#include "platform/QtFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Translation.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The best of `runs` runs in ms.
double BestMs(int runs, const std::function<void()>& f) {
    return 1e3 * Best(runs, f);
}

// Answers every file dialog with `path` and notes when it was asked: the command's own work
// begins there.
class CTimedFileDialogs : public IFileDialogService {
public:
    CFileDialogResult Run(const CFileDialogRequest&) override {
        m_asked = Clock::now();
        return CQtFileDialogService::Accepted(QString::fromStdString(m_strPath));
    }
    std::string m_strPath;
    Clock::time_point m_asked{};
};

// The largest gap between the ticks of a 1 ms timer: how long the window did not answer.
// Also notes whether a progress dialog was on screen.
class CStallProbe : public QObject {
public:
    void Start() {
        m_max = 0;
        m_bProgressSeen = false;
        m_last = Clock::now();
        m_timer.start(1);
    }
    double Stop() {
        m_timer.stop();
        return m_max;
    }
    bool ProgressSeen() const { return m_bProgressSeen; }

    CStallProbe() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_max = std::max(m_max, Ms(m_last, now));
            m_last = now;
            if (!m_bProgressSeen && ++m_ticks % 16 == 0) {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    const QString t = w->windowTitle();
                    if (w->isVisible() && (t == "Importieren" || t == "Exportieren") &&
                        qobject_cast<QDialog*>(w) != nullptr &&
                        qobject_cast<CDialog*>(w) == nullptr) {
                        m_bProgressSeen = true;
                    }
                }
            }
        });
    }

private:
    QTimer m_timer;
    Clock::time_point m_last{};
    double m_max = 0;
    unsigned m_ticks = 0;
    bool m_bProgressSeen = false;
};

CLinkArray MakeLinks(std::size_t n) {
    CLinkArray links;
    links.reserve(n);
    char url[160];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(url, sizeof url, "%s://mirror%zu.example.org/pub/releases/package-%07zu.zip",
                      i % 5 == 0 ? "ftp" : "http", i % 4, i);
        links.push_back(NewLocalLink(url, {"/home/user/Downloads/kavex", 6, 3, 5}));
        links.back()->m_iListID = static_cast<int>(i);
        if (i % 4 == 3) links.back()->SetState(static_cast<int>(i), 0, "finished", "timeout");
    }
    return links;
}

void RunFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct CFigures {
    double ms = 0;
    double stallMs = 0;
    bool progress = false;
};

// Runs `act` in the open window with the probe on; the stall counts up to 1.5 s after it, so
// the background save of what changed is included.
CFigures Measure(CTimedFileDialogs& files, const std::function<void()>& act) {
    CStallProbe probe;
    probe.Start();
    act();
    const auto end = Clock::now();
    CFigures f;
    f.ms = Ms(files.m_asked, end);
    f.progress = probe.ProgressSeen();
    RunFor(1500);
    f.stallMs = probe.Stop();
    return f;
}

void RunSize(const std::string& dir, std::size_t n) {
    const std::string linkFile = JoinPath(dir, "import.txt");
    const std::string linksDat = JoinPath(dir, "compare-links.dat");
    std::string fileBytes;
    {
        const CLinkArray links = MakeLinks(n);
        fileBytes = ExportBytes(links, EExportSelection::kAll, EExportFormat::kLinkFile);
        PlainWrite(linkFile, fileBytes, true);
        SaveLinks(linksDat, links);
    }
    std::printf("%zu links: link file %.1f MB\n", n, fileBytes.size() / 1e6);

    const double plainRead = BestMs(3, [&] { ReadWhole(linkFile); });
    const double load = BestMs(3, [&] {
        CLinkArray loaded;
        LoadLinks(linksDat, loaded);
    });

    CRecordingMessageBoxService boxes;
    CTimedFileDialogs files;
    CNoPasswordStore passwords;
    const std::string startDir = JoinPath(dir, "window");
    std::filesystem::remove_all(startDir);
    std::filesystem::create_directories(startDir);
    CMainDialog w(boxes, files, passwords);
    w.SetStartDir(startDir);
    QTimer::singleShot(0, &w, [&] {
        // Import into the empty list (No to the question: the links keep the settings' folder).
        files.m_strPath = linkFile;
        boxes.Answer(IDNO);
        const CFigures import = Measure(files, [&] { w.OnImportLinkFile(); });
        if (w.m_links.size() != n)
            std::fprintf(stderr, "import took %zu links\n", w.m_links.size());

        // Export the list, both formats, beside a plain write of the same bytes.
        const char* names[] = {"link file", "HTML page"};
        for (int format = 0; format < 2; ++format) {
            const std::string out = JoinPath(dir, format == 0 ? "out.txt" : "out.html");
            w.m_exportDialog.m_iWhich = 0;
            w.m_exportDialog.m_iFormat = format;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (auto* d = qobject_cast<CExportDialog*>(QApplication::activeModalWidget())) {
                    d->Item<QPushButton>(IDOK)->click();
                }
            });
            answer.start(1);
            files.m_strPath = out;
            const CFigures exp = Measure(files, [&] { w.OnExport(); });
            answer.stop();
            const std::string written = ReadWhole(out);
            const double plain = BestMs(3, [&] { PlainWrite(out + ".plain", written, true); });
            const double plainNoSync =
                BestMs(3, [&] { PlainWrite(out + ".plain", written, false); });
            std::printf(
                "  export as %-9s %8.1f ms  plain write %7.1f ms (%.2fx; unsynced %.1f ms)"
                "  longest stall %5.1f ms  progress dialog %s  %.1f MB\n",
                names[format], exp.ms, plain, exp.ms / plain, plainNoSync, exp.stallMs,
                exp.progress ? "shown" : "not needed", written.size() / 1e6);
            std::filesystem::remove(out);
            std::filesystem::remove(out + ".plain");
        }
        std::printf(
            "  import            %8.1f ms  plain read %7.1f ms (%.2fx)  load of links.dat "
            "%.1f ms (%.2fx)  longest stall %5.1f ms  progress dialog %s\n",
            import.ms, plainRead, import.ms / plainRead, load, import.ms / load, import.stallMs,
            import.progress ? "shown" : "not needed");
        w.OnTerminationRequest();
    });
    w.DoModal();
    std::filesystem::remove_all(startDir);
    std::filesystem::remove(linkFile);
    std::filesystem::remove(linksDat);
}

// The capture's ticks while a 10 MB text sits unchanged on the clipboard.
void RunClipboard(const std::string& platform, const std::string& dir) {
    const std::string text = "http://big.example/" + std::string(10 * 1000 * 1000 - 19, 'x');
    QProcess owner;
    if (platform == "xcb") {
        owner.start(
            QStringLiteral("xclip"),
            {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet")});
        if (!owner.waitForStarted(3000)) {
            std::printf("clipboard: xclip did not start\n");
            return;
        }
        owner.write(text.data(), static_cast<qint64>(text.size()));
        owner.closeWriteChannel();
        RunFor(500);
    } else {
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), text.size()));
    }
    CRecordingMessageBoxService boxes;
    CTimedFileDialogs files;
    CNoPasswordStore passwords;
    CMainDialog w(boxes, files, passwords);
    w.SetStartDir(dir);
    QTimer::singleShot(0, &w, [&] {
        CClipboardWatcher& watcher = w.ClipboardWatcher();
        const auto a = Clock::now();
        w.Item<QAbstractButton>(1018)->click();  // ticking the box reads the text once
        const double firstRead = Ms(a, Clock::now());
        const unsigned long long reads = watcher.Reads();
        RunFor(1300);  // two real ticks
        constexpr int kTicks = 100000;
        const auto b = Clock::now();
        for (int i = 0; i < kTicks; ++i) w.OnTimer(10);
        const double perTick = Ms(b, Clock::now()) * 1e6 / kTicks;
        std::printf(
            "clipboard (%s, 10 MB text%s): reading it when the box is ticked %.1f ms; "
            "then per unchanged tick %.1f ns and %llu reads over %d ticks\n",
            platform.c_str(), platform == "xcb" ? " owned by xclip" : " in-process", firstRead,
            perTick, watcher.Reads() - reads, kTicks + 2);
        w.OnTerminationRequest();
    });
    w.DoModal();
    if (owner.state() != QProcess::NotRunning) {
        owner.kill();
        owner.waitForFinished(2000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CPrivatePreferences preferences;
    std::string platform = "offscreen";
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--platform" && i + 1 < argc) {
            platform = argv[++i];
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: bench_transfer [--platform offscreen|xcb] [--folder DIR]\n");
            return 2;
        }
    }
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    bool own = false;
    if (folder.empty()) {
        char templ[] = "/tmp/bench-transfer-XXXXXX";
        if (::mkdtemp(templ) == nullptr) return 1;
        folder = templ;
        own = true;
    }
    QApplication app(argc, argv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);
    std::printf("files in %s, platform %s\n", folder.c_str(), platform.c_str());
    for (const std::size_t n : {std::size_t{100000}, std::size_t{1000000}}) RunSize(folder, n);
    RunClipboard(platform, folder);
    if (own) std::filesystem::remove_all(folder);
    return 0;
}
