// "Verbindung halten" with the real window and its real sockets against kavex-sim on
// 127.0.0.1, the pauses on the test's clock: the server killed (SIGKILL) and started again on
// its port, and a server that closes every connection after a few replies (--close-after).
// The client comes back each time, without a box, and the login's batch and Auto-Update go
// on.
#include <QCheckBox>
#include <QPushButton>

#include <signal.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AutoUpdate.h"
#include "app/MainDialog.h"
#include "app/Reconnect.h"
#include "app/UserPreferences.h"
#include "sim/SimProcess.h"
#include "tests/app/WindowFixture.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MainWindowHelpers.h"

namespace {

class ReconnectE2E : public WindowTest {
protected:
    void StartSim(std::vector<std::string> args) {
        std::string error;
        if (m_iPort != 0) {
            args.insert(args.end(), {"--port", std::to_string(m_iPort)});
        }
        ASSERT_TRUE(m_sim.Start(args, error)) << error;
        m_iPort = m_sim.ServerPort();
    }
    // Settings aimed at the sim, the connection kept for it.
    void KeepConnectionToSim() {
        CData data;
        data.SetServer("127.0.0.1", m_iPort, "anna", "", false, "127.0.0.1", 8080);
        WriteSettings(data);
        CUserPreferences().SetKeepConnection("127.0.0.1", m_iPort, true);
    }
    void RunWindow(const std::function<void(CMainDialog&)>& act) {
        CMainDialog dlg(m_boxes, m_files, m_passwords);
        dlg.SetStartDir(Dir());
        RunActing(
            dlg,
            [&](CMainDialog& w) {
                w.Reconnect().SetClock([this] { return m_now; });
                act(w);
            },
            120000);
    }
    // The pause runs out on the test's clock; the window starts its attempt.
    void PauseOver(CMainDialog& w) {
        m_now += w.Reconnect().PauseSeconds() * 1000;
        w.Reconnect().Tick();
    }
    int CountBoxes(const std::string& title) const {
        int n = 0;
        for (const CMessageBoxRequest& b : m_boxes.Boxes()) n += b.m_strTitle == title ? 1 : 0;
        return n;
    }
    static bool Idle(const CMainDialog& w) {
        return !w.m_connection.m_bBusy && !w.m_connection.m_bTransmitting;
    }
    static std::string Status(const CMainDialog& w) { return StatusLine(w).toStdString(); }

    CSimProcess m_sim;
    int m_iPort = 0;
    qint64 m_now = 0;
};

}  // namespace

TEST_F(ReconnectE2E, TheClientComesBackAfterTheServerIsKilledAndStartedAgain) {
    StartSim({"--duration", "600000"});
    KeepConnectionToSim();
    RunWindow([&](CMainDialog& w) {
        w.AddLink("http://example.invalid/before-1.iso");
        w.AddLink("http://example.invalid/before-2.iso");
        w.m_btnConnect->click();
        ASSERT_TRUE(RunUntil([&] { return w.m_bConnected && Idle(w); }));
        ASSERT_EQ(w.m_links[1]->m_iID, 2);
        // Auto-Update on, on a clock of the test's too: the first batch at once.
        qint64 autoNow = 0;
        w.AutoUpdate().SetClock([&] { return autoNow; });
        w.Item<QCheckBox>(1100)->click();
        ASSERT_TRUE(w.AutoUpdate().IsEnabled());

        ::kill(m_sim.Pid(), SIGKILL);
        m_sim.Stop();
        ASSERT_TRUE(RunUntil([&] { return w.Reconnect().IsWaiting(); }));
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 2 s");
        EXPECT_EQ(CountBoxes("Info"), 0) << "no \"Verbindung geschlossen\"";
        w.AddLink("http://example.invalid/while-down.iso");

        // Nothing listens: the attempt fails without a box, the next pause is longer.
        PauseOver(w);
        ASSERT_TRUE(RunUntil([&] { return w.Reconnect().IsWaiting(); }));
        EXPECT_EQ(w.Reconnect().PauseSeconds(), 4);
        EXPECT_EQ(Status(w), "Verbindung verloren – neuer Versuch in 4 s");
        EXPECT_EQ(CountBoxes("Error"), 0);

        StartSim({"--duration", "600000"});
        PauseOver(w);
        ASSERT_TRUE(RunUntil([&] { return w.m_bConnected; }));
        EXPECT_EQ(Status(w).rfind("Verbindung verloren", 0), std::string::npos) << Status(w);
        EXPECT_EQ(CountBoxes("Information"), 1) << "the login after the loss opens no box";
        // The login's batch submits the link that came meanwhile (the new server's job 1).
        ASSERT_TRUE(RunUntil([&] { return w.m_links[2]->m_iID == 1; }));
        // Auto-Update goes on: the new server knows no job 2 of the old one.
        ASSERT_TRUE(RunUntil([&] {
            autoNow += CAutoUpdate::kPauseMs;
            return w.m_links[1]->Error() == "unknown job";
        }));
        EXPECT_TRUE(w.AutoUpdate().IsEnabled());

        // Trennen ends it for good, with the box.
        ASSERT_TRUE(RunUntil([&] { return Idle(w); }));
        w.m_btnConnect->click();
        EXPECT_EQ(CountBoxes("Info"), 1);
        EXPECT_FALSE(w.Reconnect().IsActive());
        EXPECT_EQ(Status(w), "Nicht verbunden");
    });
}

// The server closes every connection after its third reply (the login's counted): the client
// connects again each time, and its submission batch goes on where it was, each link once.
TEST_F(ReconnectE2E, TheClientComesBackEachTimeTheServerClosesAfterAFewReplies) {
    StartSim({"--close-after", "3", "--duration", "600000"});
    KeepConnectionToSim();
    RunWindow([&](CMainDialog& w) {
        for (int i = 0; i < 7; ++i) {
            w.AddLink("http://example.invalid/file" + std::to_string(i) + ".iso");
        }
        w.m_btnConnect->click();
        int comebacks = 0;
        auto allSubmitted = [&] {
            for (const auto& link : w.m_links)
                if (link->m_iID == 0) return false;
            return true;
        };
        while (!allSubmitted()) {
            ASSERT_TRUE(RunUntil([&] { return w.Reconnect().IsWaiting() || allSubmitted(); }));
            if (allSubmitted()) break;
            ASSERT_LT(++comebacks, 10);
            EXPECT_EQ(w.Reconnect().PauseSeconds(), 2) << "each login starts the pauses anew";
            PauseOver(w);
        }
        EXPECT_GE(comebacks, 3);
        std::set<int> ids;
        for (const auto& link : w.m_links) ids.insert(link->m_iID);
        EXPECT_EQ(ids, (std::set<int>{1, 2, 3, 4, 5, 6, 7})) << "a link submitted twice";
        EXPECT_EQ(CountBoxes("Info"), 0);
        EXPECT_EQ(CountBoxes("Information"), 1);
        EXPECT_EQ(CountBoxes("Error"), 0);
    });
}
