// A termination signal ends the program whatever is open: the start-up box about a damaged
// store, a question, a dialog of our own, the question after a failed save at close. The
// stores keep the state before the box, and a failed save ends with exit status 1.
#include <QApplication>
#include <QDateTime>
#include <QPushButton>

#include <unistd.h>
#include <csignal>
#include <cstdio>

#include "WindowFixture.h"
#include "app/AboutDialog.h"
#include "app/ClientApp.h"
#include "platform/ProgramEnd.h"
#include "tests/support/EventLoopWaits.h"

namespace {

CLinkArray ThreeLinks() {
    CLinkArray links;
    for (const char* url :
         {"http://a.example/eins.zip", "http://b.example/zwei.iso", "http://c.example/drei.tar"}) {
        links.push_back(std::make_unique<CLink>(url, 0, 0, "local"));
        links.back()->m_iListID = static_cast<int>(links.size()) - 1;
    }
    return links;
}

// What the process writes to stderr while it lives (fd 2 goes to a file meanwhile).
class CStderrCapture {
public:
    CStderrCapture() {
        std::fflush(stderr);
        m_saved = ::dup(2);
        m_file = std::tmpfile();
        ::dup2(::fileno(m_file), 2);
    }
    ~CStderrCapture() { Restore(); }
    // Everything written so far, as UTF-8 (the local encoding of the tests).
    std::string Text() {
        Restore();
        std::string text;
        std::rewind(m_file);
        char buf[512];
        while (const std::size_t n = std::fread(buf, 1, sizeof buf, m_file)) text.append(buf, n);
        return text;
    }

private:
    void Restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }
    int m_saved = -1;
    FILE* m_file = nullptr;
};

// What the system does: the signal, and the event loop of the box that is open runs until
// the program's end has been requested.
void TerminateAndWait() {
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(RunUntil([] { return CProgramEnd::IsEnding(); }, 10000));
}

class ProgramEndWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_start = QDir(m_dir.path()).filePath(QStringLiteral("start"));
        ASSERT_TRUE(QDir().mkdir(m_start));
    }

    // Runs the whole program in the start folder; `act` runs once the window's modal loop
    // runs. Returns the exit status. A program that does not end fails the test.
    int RunProgram(const std::function<void(CMainDialog&)>& act) {
        CClientApp app(m_boxes, m_files, m_passwords);
        app.SetStartDir(QFile::encodeName(m_start).toStdString());
        // The window runs once it is shown (its start-up box comes before).
        QTimer running;
        QObject::connect(&running, &QTimer::timeout, [&] {
            CMainDialog* w = app.MainWindow();
            if (w != nullptr && w->isVisible()) {
                running.stop();
                if (act) act(*w);
            }
        });
        running.start(10);
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the program did not end";
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
            if (app.MainWindow() != nullptr) app.MainWindow()->EndDialog(-2);
        });
        safety.start(20000);
        EXPECT_FALSE(app.InitInstance());
        return app.ExitCode();
    }

    QString m_start;
};

}  // namespace

// The start-up box about a damaged links.dat is open: the program ends without the window
// ever running, and links.dat holds the links that were read.
TEST_F(ProgramEndWindowTest, DuringTheDamagedStoreBoxAtStart) {
    const std::string three = LinksBytes(ThreeLinks());
    Write("start/links.dat", three.substr(0, three.size() - 5));
    m_boxes.WhileOpen(TerminateAndWait);
    bool windowRan = false;
    EXPECT_EQ(RunProgram([&](CMainDialog&) { windowRan = true; }), 0);
    EXPECT_FALSE(windowRan);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_NE(m_boxes.Boxes()[0].m_strText.find("2 von 3 Links"), std::string::npos);
    CLinkArray two = ThreeLinks();
    two.pop_back();
    EXPECT_EQ(Read("start/links.dat"), LinksBytes(two));
    EXPECT_EQ(Read("start/data.ini"), DefaultSettingsBytes());
}

// "reset Liste " asks; the signal answers: the list stays, in memory and on disk.
TEST_F(ProgramEndWindowTest, DuringTheResetQuestion) {
    const std::string three = LinksBytes(ThreeLinks());
    Write("start/links.dat", three);
    m_boxes.WhileOpen(TerminateAndWait);
    m_boxes.Answer(IDYES);  // what the user would have clicked, too late
    std::size_t linksAfter = 0;
    EXPECT_EQ(RunProgram([&](CMainDialog& w) {
                  w.Item<QPushButton>(1024)->click();
                  linksAfter = w.m_links.size();
              }),
              0);
    EXPECT_EQ(linksAfter, 3u);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_YESNO);
    EXPECT_EQ(Read("start/links.dat"), three);
}

// A dialog of our own runs modally (the about box): it closes, and the program ends.
TEST_F(ProgramEndWindowTest, DuringADialog) {
    bool aboutOpen = false;
    EXPECT_EQ(RunProgram([&](CMainDialog& w) {
                  QTimer::singleShot(0, [&] {
                      aboutOpen =
                          qobject_cast<CAboutDialog*>(QApplication::activeModalWidget()) != nullptr;
                      TerminateAndWait();
                  });
                  w.MenuAction(40017)->trigger();
              }),
              0);
    EXPECT_TRUE(aboutOpen);
    EXPECT_EQ(Read("start/links.dat"), std::string("\0\0", 2));
}

// The save at close failed and the window asks whether to end anyway: a signal then is not
// lost. The program ends, its save fails again, and the exit status says so.
TEST_F(ProgramEndWindowTest, DuringTheQuestionAfterAFailedSaveAtClose) {
    m_boxes.WhileOpen(TerminateAndWait);
    EXPECT_EQ(RunProgram([&](CMainDialog& w) {
                  ASSERT_TRUE(QDir(m_start).removeRecursively());
                  w.close();
              }),
              1);
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_YESNO | MB_ICONERROR);
}

// Nothing open, but the save fails: exit status 1, and stderr names every store that could
// not be written and what is lost: the list's changes since the start folder went (the
// settings did not change, nothing of them is lost).
TEST_F(ProgramEndWindowTest, ASignalWhoseSaveFails) {
    CStderrCapture errors;
    QDateTime gone;
    QDateTime changed;
    EXPECT_EQ(RunProgram([&](CMainDialog& w) {
                  w.Saver().SetIntervals(5, 20);
                  ASSERT_TRUE(QDir(m_start).removeRecursively());
                  gone = QDateTime::currentDateTime();
                  w.AddLink("http://x.example/after.iso");
                  changed = QDateTime::currentDateTime();
                  RunFor(100);
                  TerminateAndWait();
              }),
              1);
    const std::string text = errors.Text();
    // The one box is the background save's; the end asks nothing.
    ASSERT_EQ(m_boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_OK | MB_ICONERROR);
    for (const char* store : {"/start/data.ini“", "/start/links.dat“"}) {
        EXPECT_NE(text.find(store), std::string::npos) << store << " in: " << text;
    }
    // The time of the change, to the minute (it came between the two readings of the clock).
    auto lostSince = [&](const QDateTime& at) {
        return text.find("Verloren gehen die Änderungen der Liste seit " +
                         at.toString(QStringLiteral("HH:mm")).toStdString()) != std::string::npos;
    };
    EXPECT_TRUE(lostSince(gone) || lostSince(changed)) << text;
    EXPECT_EQ(text.find("Einstellungen seit"), std::string::npos) << text;
}
