// The main window and its start folder: the command line as it is read, the folder a start
// uses and the title that names it, links from the command line and from a later start (over
// the real hand-over socket), and the other folders: "Ordner öffnen ..." and "Zuletzt
// benutzt" start a client for them, or bring this window to the front.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "ConnectedWindowFixture.h"
#include "app/CommandLine.h"
#include "app/StartFolder.h"
#include "app/UserPreferences.h"
#include "platform/HandOver.h"
#include "platform/Win1252.h"

namespace {

constexpr int kCmdOpenFolder = 40100;

struct CParseCase {
    const char* name;
    QStringList args;  // after the program's name
    CCommandLine::EAction action;
    QString folder;
    bool fromMenu;
    QStringList urls;
    QString error;
};

void PrintTo(const CParseCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineParse : public ::testing::TestWithParam<CParseCase> {};

QMenu* RecentMenu(const CMainDialog& w) {
    for (QMenu* menu : w.MenuBar()->findChildren<QMenu*>()) {
        if (menu->title() == QStringLiteral("Zuletzt benutzt")) return menu;
    }
    return nullptr;
}

// A box's text as the program holds it.
std::string W(const QString& text) {
    return Win1252::FromQStringPercentEncoded(text);
}

QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (QAction* a : menu.actions()) texts << a->text();
    return texts;
}

}  // namespace

TEST_P(CommandLineParse, ReadsTheLineAsTheHelpSaysIt) {
    const CParseCase& c = GetParam();
    QStringList arguments{QStringLiteral("kavex-client")};
    arguments += c.args;
    const CCommandLine line = CCommandLine::Parse(arguments);
    EXPECT_EQ(line.m_eAction, c.action);
    EXPECT_EQ(line.m_strFolder, c.folder);
    EXPECT_EQ(line.m_bFromMenu, c.fromMenu);
    EXPECT_EQ(line.m_urls, c.urls);
    EXPECT_EQ(line.m_strError, c.error);
}

using EAction = CCommandLine::EAction;
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineParse,
    ::testing::Values(
        CParseCase{"Nothing", {}, EAction::kRun, {}, false, {}, {}},
        CParseCase{"LinksInOrder",
                   {"ftp://a.example/x", "--folder", "/srv/nas", "HTTP://B.example/y"},
                   EAction::kRun,
                   "/srv/nas",
                   false,
                   {"ftp://a.example/x", "HTTP://B.example/y"},
                   {}},
        CParseCase{
            "FolderWithEquals", {"--folder=nas", "--menu"}, EAction::kRun, "nas", true, {}, {}},
        CParseCase{
            "SameFolderTwice", {"--folder", "a", "--folder=a"}, EAction::kRun, "a", false, {}, {}},
        CParseCase{"TwoFolders",
                   {"--folder", "a", "--folder", "b"},
                   EAction::kRefused,
                   "a",
                   false,
                   {},
                   "--folder ist zweimal angegeben."},
        CParseCase{"AfterTheEndOfOptionsOnlyLinks",
                   {"--", "-h"},
                   EAction::kRefused,
                   {},
                   false,
                   {},
                   "„-h“ ist kein Link: übernommen werden nur Adressen, die mit http:// oder "
                   "ftp:// beginnen."},
        CParseCase{"FirstRefusalIsSaid",
                   {"mailto:x@y", "--nope"},
                   EAction::kRefused,
                   {},
                   false,
                   {},
                   "„mailto:x@y“ ist kein Link: übernommen werden nur Adressen, die mit http:// "
                   "oder ftp:// beginnen."},
        CParseCase{
            "VersionBeatsARefusal", {"--version", "x"}, EAction::kVersion, {}, false, {}, {}},
        CParseCase{"HelpBeatsVersion", {"--version", "--help"}, EAction::kHelp, {}, false, {}, {}}),
    [](const ::testing::TestParamInfo<CParseCase>& info) { return info.param.name; });

// The title names the folder, except the user's data folder (the menu's); a relative
// --folder is taken from the working folder, and its links resolved.
TEST(StartFolderTest, NamesTheFolderAndResolvesItsLinks) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    const CStartFolder user = CStartFolder::UserDataFolder();
    ASSERT_TRUE(user.Ok()) << user.m_strError.toStdString();
    EXPECT_TRUE(user.m_bCreated);
    EXPECT_TRUE(user.m_bDefault);
    EXPECT_EQ(user.m_strPath, home.filePath(QStringLiteral("data/kavex-client")));
    EXPECT_EQ(user.WindowTitle(), QStringLiteral("Kavex Client"));

    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("servers/NAS")));
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral("servers/NAS")),
                            home.filePath(QStringLiteral("nas-link"))));
    CCommandLine line;
    line.m_strFolder = QStringLiteral("nas-link");
    const CStartFolder nas = CStartFolder::Resolve(line, home.path());
    ASSERT_TRUE(nas.Ok());
    EXPECT_FALSE(nas.m_bCreated);
    EXPECT_FALSE(nas.m_bDefault);
    EXPECT_EQ(nas.m_strPath, home.filePath(QStringLiteral("servers/NAS")));
    EXPECT_EQ(nas.WindowTitle(), QStringLiteral("Kavex Client — NAS"));

    // The user's data folder named by --folder is the default one all the same.
    line.m_strFolder = home.filePath(QStringLiteral("data/kavex-client/"));
    EXPECT_TRUE(CStartFolder::Resolve(line, QString()).m_bDefault);

    QFile file(home.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    line.m_strFolder = QStringLiteral("a-file");
    const CStartFolder refused = CStartFolder::Resolve(line, home.path());
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.m_strError,
              QStringLiteral("„%1“ ist kein Ordner.").arg(home.filePath(QStringLiteral("a-file"))));
    qunsetenv("XDG_DATA_HOME");
}

class FoldersWindowTest : public ConnectedWindowTest {
protected:
    // A folder of its own beside the start folder.
    QString OtherFolder(const char* name) {
        const QString path = m_other.filePath(QLatin1String(name));
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    QTemporaryDir m_other;
};

TEST_F(FoldersWindowTest, TheTitleNamesTheFolderGiven) {
    CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
    dlg.SetStartDir(Dir());
    dlg.SetWindowTitleText(QStringLiteral("Kavex Client — NAS"));
    RunActing(
        dlg,
        [](CMainDialog& w) { EXPECT_EQ(w.windowTitle(), QStringLiteral("Kavex Client — NAS")); },
        20000);
}

// The links of the command line join those read from links.dat and go out with the login's
// submission batch, as captured links do.
TEST_F(FoldersWindowTest, LinksOfTheCommandLineAreAddedAfterTheStoredOnesAndSubmitted) {
    WriteSubmittedLinks({{"http://a.example/stored.zip", 4}});
    CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
    dlg.SetStartDir(Dir());
    dlg.SetStartLinks({"http://b.example/given.iso"});
    RunActing(
        dlg,
        [&](CMainDialog& w) {
            ASSERT_EQ(w.m_links.size(), 2u);
            EXPECT_EQ(w.m_links[1]->URL(), "http://b.example/given.iso");
            EXPECT_EQ(w.m_links[1]->Status(), "local");
            LogIn(w);
            EXPECT_EQ(NewlySent().back(), Msg("GET \"http://b.example/given.iso\" 6 305 \"\""));
        },
        20000);
}

// A later start hands its links over the socket while the window is still being set up: they
// wait until the stores are read, and the sender hears "taken" only then. Logged in, the
// submission batch sends them at once.
TEST_F(FoldersWindowTest, LinksHandedOverWaitForTheStoresAndAreSubmittedAtOnce) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QString socketPath = runtime.filePath(QStringLiteral("h.sock"));
    CHandOverServer server;
    QString error;
    ASSERT_TRUE(server.Listen(socketPath, error)) << error.toStdString();
    std::atomic<int> first{-1};
    std::atomic<int> second{-1};
    // Before the window exists: nobody takes it yet.
    std::thread early([&] {
        first = static_cast<int>(
            HandOver::Send(socketPath, CHandOver{{"http://c.example/early.iso"}}, 10000));
    });
    WriteSubmittedLinks({{"http://a.example/stored.zip", 4}});
    {
        CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
        dlg.SetStartDir(Dir());
        dlg.SetHandOver(&server);
        EXPECT_EQ(dlg.TakeHandOver(CHandOver{{"http://x.example/"}}),
                  CHandOverServer::EAnswer::kNotYet);
        RunActing(
            dlg,
            [&](CMainDialog& w) {
                ASSERT_TRUE(RunUntil([&] { return first != -1; }));
                EXPECT_EQ(first, static_cast<int>(HandOver::ESent::kTaken));
                ASSERT_EQ(w.m_links.size(), 2u);
                EXPECT_EQ(w.m_links[1]->URL(), "http://c.example/early.iso");

                LogIn(w);
                NewlySent();
                // Answer the batch's GET, so that the connection is idle for the next one.
                ASSERT_TRUE(m_sockets.Receive(Msg("GET 5 downloading \"no error\"")));
                std::thread later([&] {
                    second = static_cast<int>(
                        HandOver::Send(socketPath,
                                       CHandOver{{"ftp://d.example/later.tar",
                                                  QStringLiteral("http://e.example/ä")}},
                                       10000));
                });
                ASSERT_TRUE(RunUntil([&] { return second != -1; }));
                later.join();
                EXPECT_EQ(second, static_cast<int>(HandOver::ESent::kTaken));
                ASSERT_EQ(w.m_links.size(), 4u);
                EXPECT_EQ(w.m_links[3]->URL(), "http://e.example/\xE4");
                EXPECT_EQ(NewlySent(), std::vector<std::string>{
                                           Msg("GET \"ftp://d.example/later.tar\" 6 305 \"\"")});
            },
            20000);
        // Ended: a start now is told to wait for the lock.
        EXPECT_EQ(dlg.TakeHandOver(CHandOver{{"http://x.example/"}}),
                  CHandOverServer::EAnswer::kRefused);
    }
    early.join();
    // Without a window the requests wait; a sender that gives up takes its request along.
    EXPECT_EQ(HandOver::Send(socketPath, CHandOver{{"http://f.example/"}}, 300),
              HandOver::ESent::kNoAnswer);
    EXPECT_EQ(HandOver::Send(runtime.filePath(QStringLiteral("none.sock")), CHandOver{}, 300),
              HandOver::ESent::kNoServer);
}

// "Ordner öffnen ...": another folder gets a client of its own; this window's folder (by any
// name) brings this window to the front; a client that cannot be started is said so.
TEST_F(FoldersWindowTest, OpenFolderStartsAClientForAnotherFolderOnly) {
    const QString nas = OtherFolder("NAS");
    QStringList started;
    bool startWorks = true;
    CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
    dlg.SetStartDir(Dir());
    dlg.SetFolderStarter([&](const QString& folder) {
        started << folder;
        return startWorks;
    });
    RunActing(
        dlg,
        [&](CMainDialog& w) {
            m_files.Pick(nas);
            w.MenuAction(kCmdOpenFolder)->trigger();
            ASSERT_EQ(m_files.Requests().size(), 1u);
            EXPECT_TRUE(m_files.Requests()[0].m_bFolder);
            EXPECT_EQ(started, QStringList{nas});

            w.showMinimized();
            m_files.Pick(m_dir.path() + QStringLiteral("/."));
            w.MenuAction(kCmdOpenFolder)->trigger();
            EXPECT_EQ(started.size(), 1);
            EXPECT_FALSE(w.isMinimized());

            m_files.Cancel();
            w.MenuAction(kCmdOpenFolder)->trigger();
            EXPECT_EQ(started.size(), 1);

            startWorks = false;
            m_files.Pick(nas);
            w.MenuAction(kCmdOpenFolder)->trigger();
            EXPECT_EQ(
                NewBoxes(),
                std::vector<std::string>{
                    W(QStringLiteral(
                          "Error: Kavex Client konnte für den Ordner „%1“ nicht gestartet werden.")
                          .arg(nas))});
        },
        20000);
}

// "Zuletzt benutzt" lists the folders started last, this one first, and opens the one chosen;
// one that is gone is said so and leaves the list.
TEST_F(FoldersWindowTest, RecentFoldersListTheLastEightAndOpenTheOneChosen) {
    CUserPreferences preferences;
    QStringList older;
    for (int i = 0; i < 9; ++i) older << OtherFolder(("old-" + std::to_string(i)).c_str());
    const QString gone = m_other.filePath(QStringLiteral("gone"));
    for (const QString& f : older) preferences.AddRecentFolder(f);
    preferences.AddRecentFolder(gone);
    QStringList started;
    CMainDialog dlg(m_boxes, m_files, m_passwords, m_sockets);
    dlg.SetStartDir(Dir());
    dlg.SetFolderStarter([&](const QString& folder) {
        started << folder;
        return true;
    });
    RunActing(
        dlg,
        [&](CMainDialog& w) {
            QMenu* recent = RecentMenu(w);
            ASSERT_NE(recent, nullptr);
            w.FillRecentMenu(*recent);
            const QStringList texts = Texts(*recent);
            ASSERT_EQ(texts.size(), 8);
            EXPECT_EQ(texts[0], QDir(m_dir.path()).canonicalPath());
            EXPECT_EQ(texts[1], gone);
            EXPECT_EQ(texts[2], older[8]);
            EXPECT_EQ(texts[7], older[3]);

            recent->actions()[2]->trigger();
            EXPECT_EQ(started, QStringList{older[8]});
            recent->actions()[1]->trigger();
            EXPECT_EQ(started.size(), 1);
            EXPECT_EQ(NewBoxes(),
                      std::vector<std::string>{W(
                          QStringLiteral("Error: Den Ordner „%1“ gibt es nicht mehr.").arg(gone))});
            w.FillRecentMenu(*recent);
            EXPECT_FALSE(Texts(*recent).contains(gone));
            EXPECT_EQ(Texts(*recent).size(), 7);
        },
        20000);
}
