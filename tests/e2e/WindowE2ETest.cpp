// The real main window over the event-loop socket against kavex-sim on 127.0.0.1: connecting
// from the button, submitting and polling links, the queries, the command window, proxy mode,
// a server that hangs up in the middle of a batch and one that never answers.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainDialog.h"
#include "sim/SimProcess.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MainWindowHelpers.h"

namespace {

class WindowE2E : public WindowTest {
protected:
    // Starts the sim and writes settings that aim at it; the password comes from the
    // password store, as it does for the user.
    void StartSim(const std::vector<std::string>& args, bool proxy = false) {
        std::string error;
        ASSERT_TRUE(m_sim.Start(args, error)) << error;
        CData data;
        data.SetServer("127.0.0.1", m_sim.ServerPort(), "anna", "", proxy, "127.0.0.1",
                       m_sim.ProxyPort());
        WriteSettings(data);
        m_passwords.m_kept[CPasswordKey::Of(data).Account()] = "geheim";
    }

    // Runs the window with the real sockets; the window is ended after `act` whatever it did.
    void RunWindow(const std::function<void(CMainDialog&)>& act) {
        CMainDialog dlg(m_boxes, m_files, m_passwords);
        dlg.SetStartDir(Dir());
        RunActing(dlg, act, 120000);
    }

    bool HasBox(const std::string& title, const std::string& text) const {
        for (const CMessageBoxRequest& b : m_boxes.Boxes())
            if (b.m_strTitle == title && b.m_strText == text) return true;
        return false;
    }
    int CountBoxes(const std::string& title) const {
        int n = 0;
        for (const CMessageBoxRequest& b : m_boxes.Boxes()) n += b.m_strTitle == title ? 1 : 0;
        return n;
    }
    static bool Idle(const CMainDialog& w) {
        return !w.m_connection.m_bBusy && !w.m_connection.m_bTransmitting;
    }
    static bool AllRowsRead(const CMainDialog& w, const char* state) {
        for (int r = 0; r < static_cast<int>(w.m_links.size()); ++r)
            if (Cell(w, r, 2) != QLatin1String(state)) return false;
        return true;
    }

    CSimProcess m_sim;
};

// The user's road: connect, links submitted, Update until they are finished, the three
// queries, a raw command from the command window, disconnect.
TEST_F(WindowE2E, ConnectSubmitPollQueryAndDisconnect) {
    StartSim({"--user", "anna", "--password", "geheim", "--duration", "1500"});
    RunWindow([&](CMainDialog& w) {
        w.AddLink("http://example.invalid/a/one.iso");
        w.AddLink("http://example.invalid/two.zip");
        w.AddLink("http://example.invalid/three.tar");
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));

        w.m_btnConnect->click();
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        ASSERT_TRUE(RunUntil([&] { return w.m_bConnected; }));
        EXPECT_TRUE(HasBox("Information", "Mit Server verbunden"));
        // The login's submission batch is under way or over already.
        EXPECT_TRUE(StatusLineIs(w, "Sende Links: [0-3] von 3|Sende Links beendet um %T: 3 von 3"))
            << StatusLine(w).toStdString();
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));

        // The login submits all three; each row changes as its reply arrives.
        ASSERT_TRUE(RunUntil([&] { return Idle(w) && AllRowsRead(w, "downloading"); }));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.m_links[static_cast<std::size_t>(i)]->GetID(), i + 1);
        EXPECT_TRUE(StatusLineIs(w, "Sende Links beendet um %T: 3 von 3"))
            << StatusLine(w).toStdString();

        // Update until the server reports them finished, with their full size.
        ASSERT_TRUE(RunUntil([&] {
            if (Idle(w)) {
                if (AllRowsRead(w, "finished")) return true;
                w.Item<QPushButton>(1022)->click();
            }
            return false;
        }));
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(Cell(w, r, 1), QStringLiteral("2,0 MB")) << r;
            EXPECT_EQ(Cell(w, r, 3), QStringLiteral("no error")) << r;
        }
        EXPECT_EQ(Cell(w, 0, 0), QStringLiteral("one.iso"));
        EXPECT_TRUE(StatusLineIs(w, "Status beendet um %T: ([1-3]) von \\1"))
            << StatusLine(w).toStdString();

        struct Query {
            int command;
            const char* title;
            const char* text;
        };
        const Query queries[] = {
            {40012, "Users", "anna\n"},
            {40013, "Version", "Kavex-Server Version: 2.0"},
            {40014, "Var", "Downloads: 0\nQueued: 0\nFinished: 3\nUsers online: 1"},
        };
        for (const Query& q : queries) {
            SCOPED_TRACE(q.title);
            w.MenuAction(q.command)->trigger();
            EXPECT_TRUE(RunUntil([&] { return CountBoxes(q.title) == 1; }));
            EXPECT_TRUE(HasBox(q.title, q.text));
            EXPECT_TRUE(Idle(w));
        }

        // A raw command from the command window; its reply joins the others in the pane.
        w.MenuAction(40016)->trigger();
        ASSERT_TRUE(w.m_cmdWindow.isVisible());
        w.m_cmdWindow.Item<QLineEdit>(CCommandWindow::kIdInput)->setText(QStringLiteral("SYSINFO"));
        w.m_cmdWindow.Item<QPushButton>(CCommandWindow::kIdSend)->click();
        auto* pane = w.m_cmdWindow.Item<QPlainTextEdit>(CCommandWindow::kIdIncoming);
        ASSERT_TRUE(
            RunUntil([&] { return pane->toPlainText().contains(QLatin1String("SYSINFO")); }));
        const QString text = pane->toPlainText();
        EXPECT_TRUE(text.startsWith(QStringLiteral("GET 1 downloading \"no error\"\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("\nVERSION Kavex-Server 2.0\n")));
        EXPECT_FALSE(text.contains(QLatin1String("geheim")));

        w.m_btnConnect->click();
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_TRUE(HasBox("Info", "Verbindung geschlossen"));
    });
    EXPECT_EQ(CountBoxes("Error"), 0);
}

// Proxy mode through the sim's proxy: no login, every request on its own proxy connection,
// each answer in an "INFO" box and in the command window; the line stays "Proxy".
TEST_F(WindowE2E, ProxyModeThroughTheSimsProxy) {
    StartSim({"--user", "anna", "--password", "geheim", "--duration", "60000"}, true);
    RunWindow([&](CMainDialog& w) {
        EXPECT_EQ(StatusLine(w), QStringLiteral("Proxy"));
        EXPECT_FALSE(w.m_btnConnect->isEnabled());

        w.MenuAction(40016)->trigger();
        w.m_cmdWindow.Item<QLineEdit>(CCommandWindow::kIdInput)
            ->setText(QStringLiteral("http://example.invalid/p1.iso"));
        w.m_cmdWindow.Item<QPushButton>(CCommandWindow::kIdGet)->click();
        ASSERT_TRUE(RunUntil([&] { return Idle(w) && Cell(w, 0, 2) == "downloading"; }));
        EXPECT_TRUE(HasBox("INFO", "GET 1 downloading \"no error\""));

        w.Item<QPushButton>(1022)->click();
        ASSERT_TRUE(RunUntil([&] { return Idle(w) && CountBoxes("INFO") == 2; }));
        w.MenuAction(40012)->trigger();
        ASSERT_TRUE(RunUntil([&] { return Idle(w) && CountBoxes("Users") == 1; }));
        EXPECT_TRUE(HasBox("Users", "anna\n"));
        // The proxy has closed each connection by now: the line still says "Proxy".
        ASSERT_TRUE(RunUntil([&] { return !w.m_connection.IsOpen() && StatusLine(w) == "Proxy"; }));
        EXPECT_FALSE(w.m_btnConnect->isEnabled());
        EXPECT_FALSE(w.m_bConnected);
        const std::string& incoming = w.m_cmdWindow.Incoming();
        EXPECT_EQ(incoming.rfind("GET 1 downloading \"no error\"\r\nSTATUS 1 \"p1.iso\" ", 0), 0u)
            << incoming;
        EXPECT_NE(incoming.find("\r\nUSERS anna\r\n"), std::string::npos) << incoming;
    });
    EXPECT_EQ(CountBoxes("Error"), 0);
}

// The server hangs up after its third reply (the login and two GETs) in a batch of five: one
// "Verbindung geschlossen", the batch ends, the button offers a new connection, which goes on
// with the rest.
TEST_F(WindowE2E, AServerClosingInTheMiddleOfABatch) {
    StartSim(
        {"--user", "anna", "--password", "geheim", "--close-after", "3", "--duration", "60000"});
    RunWindow([&](CMainDialog& w) {
        for (int i = 0; i < 5; ++i) w.AddLink("http://example.invalid/f" + std::to_string(i));
        w.m_btnConnect->click();
        ASSERT_TRUE(RunUntil([&] { return CountBoxes("Info") == 1; }));
        EXPECT_TRUE(HasBox("Info", "Verbindung geschlossen"));
        // The line says where the batch stood when the server hung up.
        EXPECT_TRUE(
            StatusLineIs(w, "Sende Links abgebrochen um %T nach 2 von 5: Verbindung beendet"))
            << StatusLine(w).toStdString();
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_TRUE(Idle(w));
        const char* rows[] = {"downloading", "downloading", "local", "local", "local"};
        for (int r = 0; r < 5; ++r) EXPECT_EQ(Cell(w, r, 2), QLatin1String(rows[r])) << r;

        w.m_btnConnect->click();
        ASSERT_TRUE(RunUntil([&] { return CountBoxes("Info") == 2; }));
        EXPECT_EQ(Cell(w, 3, 2), QStringLiteral("downloading"));
        EXPECT_EQ(Cell(w, 4, 2), QStringLiteral("local"));
    });
}

// A server that accepts and never answers: the window stays usable while the login waits,
// the queries are refused, and Disconnect resets it for a fresh attempt.
TEST_F(WindowE2E, AServerThatNeverAnswers) {
    StartSim({"--no-answer", "all"});
    RunWindow([&](CMainDialog& w) {
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        w.m_btnConnect->click();
        ASSERT_TRUE(
            RunUntil([&] { return w.m_connection.IsOpen() && !w.m_connection.IsConnecting(); }));
        QTest::qWait(300);
        EXPECT_GT(ticks, 5) << "the event loop ran on while the login waited";
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        w.MenuAction(40012)->trigger();
        w.Item<QPushButton>(1022)->click();
        EXPECT_FALSE(w.m_connection.m_bBusy);

        w.MenuAction(40019)->trigger();
        EXPECT_FALSE(w.m_connection.IsOpen());
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_TRUE(m_boxes.Boxes().empty());

        // A fresh attempt reaches the server again and is cancelled by the button.
        w.m_btnConnect->click();
        ASSERT_TRUE(
            RunUntil([&] { return w.m_connection.IsOpen() && !w.m_connection.IsConnecting(); }));
        w.m_btnConnect->click();
        EXPECT_FALSE(w.m_connection.IsOpen());
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
    });
    EXPECT_TRUE(m_boxes.Boxes().empty());
}

}  // namespace
