// The command window inside the main window: built hidden at start, shown by "CMD", holding
// every reply since start; Get and Send through the connection; Enter only hides it.
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "ConnectedWindowFixture.h"

namespace {

QLineEdit* Input(CMainDialog& w) {
    return w.m_cmdWindow.Item<QLineEdit>(CCommandWindow::kIdInput);
}
QPushButton* Button(CMainDialog& w, int id) {
    return w.m_cmdWindow.Item<QPushButton>(id);
}
// A click as the window system delivers it, so Qt's modal blocking applies: the main window
// runs modally, and the command window must still take input.
void ClickThroughTheWindowSystem(QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = window->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
}
QString Incoming(CMainDialog& w) {
    return w.m_cmdWindow.Item<QPlainTextEdit>(CCommandWindow::kIdIncoming)->toPlainText();
}

}  // namespace

// Replies that came while the window was hidden (none had been shown yet) are all there, in
// order, when "CMD" shows it; the login reply and the password are not.
TEST_F(ConnectedWindowTest, CmdShowsEveryReplySinceStart) {
    RunScripted([&](CMainDialog& w) {
        w.m_data.SetServer("127.0.0.1", 5560, "anna", "geheim", false, "", 8080);
        EXPECT_FALSE(w.m_cmdWindow.isVisible());
        ASSERT_NE(Input(w), nullptr) << "built at start";
        LogIn(w);
        EXPECT_EQ(m_sockets.Last().sent[0], Msg("LOGIN anna geheim"));
        w.MenuAction(40013)->trigger();
        ASSERT_TRUE(m_sockets.Receive(Msg("VERSION Kavex-Server 2.0")));
        w.MenuAction(40015)->trigger();  // SysInfo: nothing
        EXPECT_TRUE(w.SendToServer(0, "SYSINFO"));
        ASSERT_TRUE(m_sockets.Receive(Msg("ERROR \"unknown command\"")));
        EXPECT_FALSE(w.m_cmdWindow.isVisible());

        w.MenuAction(40016)->trigger();
        EXPECT_TRUE(w.m_cmdWindow.isVisible());
        EXPECT_EQ(Incoming(w),
                  QStringLiteral("VERSION Kavex-Server 2.0\nERROR \"unknown command\"\n"));
        EXPECT_EQ(w.m_cmdWindow.Incoming().find("geheim"), std::string::npos);

        // Shown, it goes on recording.
        ASSERT_TRUE(m_sockets.Receive(Msg("BYE")));
        EXPECT_TRUE(Incoming(w).endsWith(QStringLiteral("\nBYE\n")));
        EXPECT_FALSE(w.m_bConnected);
        w.close();
    });
}

// Get with an empty line: a link with an empty URL and the submission batch asked for, which
// sends it. Send sends the line as it stands and leaves it there.
TEST_F(ConnectedWindowTest, GetAndSendGoThroughTheConnection) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        w.MenuAction(40016)->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.m_cmdWindow));
        Input(w)->clear();
        ClickThroughTheWindowSystem(Button(w, CCommandWindow::kIdGet));
        ASSERT_EQ(w.m_links.size(), 1u);
        EXPECT_EQ(w.m_links[0]->URL(), "");
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("local"));
        std::string dir;
        int tries = 0, downloads = 0, priority = 0;
        w.m_data.GetDownloadOptions(dir, tries, downloads, priority);
        EXPECT_EQ(NewlySent(),
                  std::vector<std::string>{Msg("GET \"\" " + std::to_string(tries) + " " +
                                               std::to_string(downloads * 100 + priority) + " \"" +
                                               dir + "\"")});
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 1 finished \"empty URL\"")));
        EXPECT_EQ(Cell(w, 0, 2), QStringLiteral("finished"));
        EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("empty URL"));

        Input(w)->setText(QStringLiteral("STATUS 1"));
        QTest::mouseClick(Button(w, CCommandWindow::kIdSend), Qt::LeftButton);
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 1")});
        EXPECT_EQ(Input(w)->text(), QStringLiteral("STATUS 1"));
        // A single STATUS outside a batch finds its link by the job ID.
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 1 \"index.html\" 100% 0 finished \"x\"")));
        EXPECT_EQ(Cell(w, 0, 3), QStringLiteral("x"));
        w.close();
    });
}

// Enter in the input line hides the window and sends nothing; the window keeps its texts.
TEST_F(ConnectedWindowTest, EnterInTheInputLineHidesAndSendsNothing) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        w.MenuAction(40016)->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.m_cmdWindow));
        Input(w)->setFocus();
        QTest::keyClicks(Input(w), "VAR");
        QTest::keyClick(Input(w), Qt::Key_Return);
        EXPECT_FALSE(w.m_cmdWindow.isVisible());
        EXPECT_TRUE(w.isVisible()) << "only the command window goes";
        EXPECT_TRUE(NewlySent().empty());
        EXPECT_TRUE(w.m_links.empty());
        w.MenuAction(40016)->trigger();
        EXPECT_EQ(Input(w)->text(), QStringLiteral("VAR"));
        w.close();
    });
}
