// "Verbindung halten", on a scripted socket and a test clock: the pauses 2, 4, 8 ... 60 s, the
// status line that counts them down instead of the box, the attempt that comes back logged
// in with the login's batch (and no box to click), and what stops it: Trennen, the button
// between two attempts, a refused login, the setting turned off. Off, a lost connection
// shows its box as ever. The setting lives in the server dialog, kept per server and port.
#include <QCheckBox>

#include "ConnectedWindowFixture.h"
#include "app/Reconnect.h"
#include "app/UserPreferences.h"

namespace {

constexpr int kIdKeepConnection = 1101;

}  // namespace

TEST(ReconnectTest, PausesDoubleUpToAMinuteAndStartAgainAfterALogin) {
    qint64 now = 0;
    int attempts = 0;
    std::vector<int> shown;
    CReconnect reconnect([&] { ++attempts; }, [&](int left) { shown.push_back(left); });
    reconnect.SetClock([&] { return now; });

    std::vector<int> pauses;
    reconnect.Lost();
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(reconnect.IsWaiting());
        pauses.push_back(reconnect.PauseSeconds());
        now += reconnect.PauseSeconds() * 1000 - 1;
        reconnect.Tick();
        EXPECT_EQ(attempts, i) << "an attempt before its pause was over";
        now += 1;
        reconnect.Tick();
        EXPECT_EQ(attempts, i + 1);
        EXPECT_TRUE(reconnect.IsAttempting());
        reconnect.AttemptFailed();
    }
    EXPECT_EQ(pauses, (std::vector<int>{2, 4, 8, 16, 32, 60, 60, 60}));

    reconnect.LoggedIn();
    EXPECT_FALSE(reconnect.IsActive());
    shown.clear();
    reconnect.Lost();
    EXPECT_EQ(reconnect.PauseSeconds(), 2);
    now += 500;
    reconnect.Tick();
    now += 1000;
    reconnect.Tick();
    EXPECT_EQ(shown, (std::vector<int>{2, 1}));
    reconnect.Stop();
    now += 60000;
    reconnect.Tick();
    EXPECT_EQ(attempts, 8);
    // A failure report without an attempt under way changes nothing.
    reconnect.AttemptFailed();
    EXPECT_FALSE(reconnect.IsActive());
}

class ReconnectWindowTest : public ConnectedWindowTest {
protected:
    // Runs the window with the connection kept for the server of its settings, on the test's
    // clock.
    void RunKept(const std::function<void(CMainDialog&)>& act, bool keep = true) {
        CData data = Settings("127.0.0.1", "anna");
        WriteSettings(data);
        CUserPreferences().SetKeepConnection("127.0.0.1", 5560, keep);
        RunScripted([&](CMainDialog& w) {
            w.Reconnect().SetClock([this] { return m_now; });
            act(w);
        });
    }
    // The clock moves on; the window looks at it.
    void Advance(CMainDialog& w, int ms) {
        m_now += ms;
        w.Reconnect().Tick();
    }
    std::string Status(const CMainDialog& w) { return StatusLine(w).toStdString(); }

    qint64 m_now = 0;
};

TEST_F(ReconnectWindowTest, ALostConnectionComesBackWithTheLoginsBatchAndNoBox) {
    RunKept([&](CMainDialog& w) {
        LogIn(w);
        NewBoxes();
        ASSERT_TRUE(m_sockets.PeerClose(104));
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 2 s");
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        // Links that come meanwhile wait for the next login.
        w.AddLink("http://a.example/while-away.zip");
        Advance(w, 1000);
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 1 s");
        const std::size_t socketsBefore = m_sockets.sockets.size();
        Advance(w, 1000);
        ASSERT_EQ(m_sockets.sockets.size(), socketsBefore + 1);
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch …");

        // Nothing listens: no box, a longer pause.
        for (int i = 0; i < CServerConnection::kPortCount; ++i) ASSERT_TRUE(m_sockets.Refuse());
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 4 s");
        Advance(w, 4000);
        // The server accepts but closes before the login's answer: the pause grows again.
        ASSERT_TRUE(m_sockets.Connected());
        ASSERT_TRUE(m_sockets.PeerClose(0));
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 8 s");
        Advance(w, 8000);
        ASSERT_TRUE(m_sockets.Connected());
        NewlySent();
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK")));
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{}) << "no \"Mit Server verbunden\" to click";
        // The login's batch, on its way at once.
        EXPECT_EQ(Status(w), "Sende Links: 0 von 1");
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        EXPECT_EQ(NewlySent(), std::vector<std::string>{
                                   Msg("GET \"http://a.example/while-away.zip\" 6 305 \"\"")});
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 7 downloading \"no error\"")));

        // The server says BYE of its own: lost again, and the pauses start at 2 s again.
        ASSERT_TRUE(m_sockets.Receive(Msg("BYE")));
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 2 s");
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{});
        // The button between two attempts stops them.
        w.m_btnConnect->click();
        EXPECT_FALSE(w.Reconnect().IsActive());
        EXPECT_EQ(Status(w), "Nicht verbunden");
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        const std::size_t sockets = m_sockets.sockets.size();
        Advance(w, 60000);
        EXPECT_EQ(m_sockets.sockets.size(), sockets);
    });
}

// Trennen ends a kept connection as ever, with its box and for good; a refused login stops the
// attempts; without the setting a loss shows its box and nothing is tried.
TEST_F(ReconnectWindowTest, TrennenARefusedLoginOrTheSettingOffStopIt) {
    RunKept([&](CMainDialog& w) {
        LogIn(w);
        NewBoxes();
        w.m_btnConnect->click();
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Info: Verbindung geschlossen"});
        EXPECT_FALSE(w.Reconnect().IsActive());
        EXPECT_EQ(Status(w), "Nicht verbunden");

        LogIn(w);
        NewBoxes();
        ASSERT_TRUE(m_sockets.PeerClose(0));
        Advance(w, 2000);
        ASSERT_TRUE(m_sockets.Connected());
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN FAILED")));
        EXPECT_FALSE(w.Reconnect().IsActive());
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Information: Falsches Passwort"});
        EXPECT_EQ(Status(w), "Nicht verbunden");

        // Turned off in the server dialog during the pause: no attempt comes.
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK")));
        NewBoxes();
        ASSERT_TRUE(m_sockets.PeerClose(0));
        ASSERT_TRUE(w.Reconnect().IsWaiting());
        WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
            auto* keep = w.m_serverDialog.Item<QCheckBox>(kIdKeepConnection);
            ASSERT_NE(keep, nullptr);
            EXPECT_TRUE(keep->isChecked());
            keep->click();
            Click(w.m_serverDialog, IDOK);
        });
        EXPECT_FALSE(w.Reconnect().IsActive());
        EXPECT_FALSE(CUserPreferences().KeepConnection("127.0.0.1", 5560));
        EXPECT_EQ(Status(w), "Nicht verbunden");
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));

        LogIn(w);
        NewBoxes();
        ASSERT_TRUE(m_sockets.PeerClose(0));
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Info: Verbindung geschlossen"});
        EXPECT_FALSE(w.Reconnect().IsActive());
    });
}

// The setting is the user's for one server and port: another port, or the proxy (where the
// box is grayed), keeps nothing.
TEST_F(ReconnectWindowTest, TheSettingIsKeptPerServerAndPort) {
    RunKept(
        [&](CMainDialog& w) {
            WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
                auto* keep = w.m_serverDialog.Item<QCheckBox>(kIdKeepConnection);
                EXPECT_FALSE(keep->isChecked());
                keep->click();
                Type(w.m_serverDialog, 1004, QStringLiteral("5570"));
                Click(w.m_serverDialog, IDOK);
            });
            EXPECT_TRUE(CUserPreferences().KeepConnection("127.0.0.1", 5570));
            EXPECT_FALSE(CUserPreferences().KeepConnection("127.0.0.1", 5560));
            EXPECT_FALSE(CUserPreferences().KeepConnection("localhost", 5570));
            WithDialog(w, w.m_serverDialog, kCmdServer, [&] {
                auto* keep = w.m_serverDialog.Item<QCheckBox>(kIdKeepConnection);
                EXPECT_TRUE(keep->isChecked());
                w.m_serverDialog.Item<QCheckBox>(1020)->click();
                EXPECT_FALSE(keep->isEnabled());
                Click(w.m_serverDialog, IDCANCEL);
            });
        },
        false);
}
