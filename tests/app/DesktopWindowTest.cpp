// The main window as a desktop program: it grows with its frame (the list takes the room,
// the control bar keeps its size at the right), keeps its size and place for the next
// start, and "Auto-Update" runs the status batch on its own while logged in directly, a
// pause after each batch, never beside another request, never through the proxy.
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>

#include <vector>

#include "ConnectedWindowFixture.h"
#include "app/AutoUpdate.h"
#include "app/UserPreferences.h"
#include "platform/ListCtrl.h"

namespace {

constexpr int kIdAutoUpdate = 1100;
// The control bar: its group box and every control in it.
constexpr int kBarIds[] = {1018, 1019, 1022, 1023, 1024, kIdAutoUpdate};

std::vector<int> ColumnWidths(const CMainDialog& w) {
    std::vector<int> widths;
    for (int c = 0; c < 4; ++c) widths.push_back(w.m_listCtrl->columnWidth(c));
    return widths;
}

// 30, 15, 25 and 29 per cent of the list's outer width.
std::vector<int> Shares(int listWidth) {
    return {listWidth * 30 / 100, listWidth * 15 / 100, listWidth * 25 / 100, listWidth * 29 / 100};
}

QGroupBox* ControlBar(const CMainDialog& w) {
    return w.findChildren<QGroupBox*>().value(0);
}

}  // namespace

TEST_F(ConnectedWindowTest, TheListTakesTheRoomOfAGrownWindowAndTheControlBarKeepsItsSize) {
    // Loaded links reset the list's model: the columns follow the width all the same.
    WriteSubmittedLinks({{"http://a.example/ein-recht-langer-dateiname.zip", 11}});
    RunScripted([&](CMainDialog& w) {
        const QSize base = w.size();
        const QRect list = w.m_listCtrl->geometry();
        const QRect status = w.GetDlgItem(1017)->geometry();
        const QRect group = ControlBar(w)->geometry();
        std::vector<QRect> bar;
        for (int id : kBarIds) bar.push_back(w.GetDlgItem(id)->geometry());
        EXPECT_EQ(ColumnWidths(w), Shares(list.width()));

        // The test's screen is 800 pixels wide.
        w.resize(base + QSize(100, 80));
        ASSERT_TRUE(WaitFor([&] { return w.m_listCtrl->width() == list.width() + 100; }));
        EXPECT_EQ(w.m_listCtrl->geometry(), list.adjusted(0, 0, 100, 80));
        EXPECT_EQ(w.GetDlgItem(1017)->geometry().topLeft(), status.topLeft() + QPoint(0, 80));
        EXPECT_EQ(ControlBar(w)->geometry(), group.translated(100, 0));
        for (std::size_t i = 0; i < bar.size(); ++i) {
            EXPECT_EQ(w.GetDlgItem(kBarIds[i])->geometry(), bar[i].translated(100, 0)) << i;
        }
        EXPECT_EQ(w.MenuBar()->width(), w.width());
        EXPECT_EQ(ColumnWidths(w), Shares(list.width() + 100));

        // Maximised: the list has all the room the screen gives, less the bar's.
        w.showMaximized();
        ASSERT_TRUE(WaitFor([&] { return w.isMaximized() && w.width() > base.width() + 100; }));
        EXPECT_EQ(w.m_listCtrl->width(), list.width() + w.width() - base.width());
        EXPECT_EQ(ControlBar(w)->geometry().right(), group.right() + w.width() - base.width());
        const std::vector<int> maximised = Shares(w.m_listCtrl->width());
        EXPECT_EQ(ColumnWidths(w), maximised);

        // The user drags a column's edge: from then on the columns keep their widths.
        w.m_listCtrl->horizontalHeader()->resizeSection(0, 80);
        w.showNormal();
        ASSERT_TRUE(WaitFor([&] { return !w.isMaximized() && w.width() < base.width() + 110; }));
        EXPECT_EQ(ColumnWidths(w),
                  (std::vector<int>{80, maximised[1], maximised[2], maximised[3]}));

        // The template's size is the smallest.
        w.resize(base - QSize(100, 100));
        EXPECT_EQ(w.size().expandedTo(base), w.size());
        w.close();
    });
}

TEST_F(WindowTest, TheWindowKeepsItsSizePlaceAndMaximisedStateForTheNextStart) {
    QRect kept;
    QSize base;
    Run([&](CMainDialog& w) {
        base = w.size();
        w.setGeometry(QRect(QPoint(40, 30), base + QSize(120, 80)));
        ASSERT_TRUE(WaitFor([&] { return w.size() == base + QSize(120, 80); }));
        kept = w.geometry();
        w.close();
    });
    Run([&](CMainDialog& w) {
        EXPECT_EQ(w.geometry(), kept);
        EXPECT_EQ(w.m_listCtrl->width(), w.MapDialogRect(QRect(7, 7, 263, 213)).width() + 120);
        w.showMaximized();
        ASSERT_TRUE(WaitFor([&] { return w.isMaximized(); }));
        w.close();
    });
    Run([&](CMainDialog& w) {
        EXPECT_TRUE(w.isMaximized());
        // The window system maximises it once it is shown.
        EXPECT_TRUE(WaitFor([&] { return w.width() > base.width() + 120; }));
        w.close();
    });
    // None of it is in data.ini, whose bytes are fixed.
    EXPECT_EQ(Read("data.ini"), DefaultSettingsBytes());
}

class AutoUpdateTest : public ConnectedWindowTest {
protected:
    void SetUp() override {
        ConnectedWindowTest::SetUp();
        WriteSubmittedLinks({{"http://a.example/eins.zip", 11}, {"http://b.example/zwei.iso", 12}});
    }

    // The window's automatic update on the test's clock.
    void UseTestClock(CMainDialog& w) {
        w.AutoUpdate().SetClock([this] { return m_now; });
    }
    // The clock at `ms`, and one look of the automatic update.
    void At(CMainDialog& w, qint64 ms) {
        m_now = ms;
        w.AutoUpdate().Tick();
    }
    static QCheckBox* Box(CMainDialog& w) { return w.Item<QCheckBox>(kIdAutoUpdate); }

    // The server answers the STATUS of job `id`.
    void Answer(int id, const char* state) {
        const std::string reply =
            "STATUS " + std::to_string(id) + " \"f\" 50% 512 " + state + " \"no error\"";
        ASSERT_TRUE(m_sockets.Receive(Msg(reply)));
    }

    qint64 m_now = 0;
};

TEST_F(AutoUpdateTest, BatchesFollowEachOtherWithThePauseBetweenThem) {
    RunScripted([&](CMainDialog& w) {
        UseTestClock(w);
        EXPECT_FALSE(Box(w)->isChecked());
        Box(w)->click();
        EXPECT_TRUE(w.AutoUpdate().IsEnabled());
        // Not logged in: nothing to do however long it waits.
        At(w, 60000);
        EXPECT_TRUE(m_sockets.sockets.empty());

        // The login's own submission batch has nothing to send; the first status batch
        // comes a pause after it.
        LogIn(w);
        NewlySent();
        At(w, 100000);
        At(w, 104999);
        EXPECT_TRUE(NewlySent().empty());
        At(w, 105000);
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        // While the batch runs, no tick starts another.
        At(w, 200000);
        EXPECT_TRUE(NewlySent().empty());
        Answer(11, "downloading");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 12")});
        Answer(12, "finished");

        // The pause counts from the end of the batch.
        At(w, 200100);
        At(w, 205099);
        EXPECT_TRUE(NewlySent().empty());
        At(w, 205100);
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        Answer(11, "finished");
        EXPECT_TRUE(NewlySent().empty());

        // Every link finished: the batches find nothing to ask and end at once.
        At(w, 210100);
        At(w, 215100);
        EXPECT_TRUE(NewlySent().empty());
        EXPECT_FALSE(w.m_connection.m_bBusy || w.m_connection.m_bTransmitting);
        w.close();
    });
}

TEST_F(AutoUpdateTest, NoBatchWhileACommandOfTheUserIsOutstanding) {
    RunScripted([&](CMainDialog& w) {
        UseTestClock(w);
        LogIn(w);
        NewlySent();
        // Ticked while idle: the first batch starts at once, and a user's command waits for
        // its end (the connection refuses it meanwhile).
        At(w, 1000);
        Box(w)->click();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        w.OnUsers();
        EXPECT_TRUE(NewlySent().empty());
        Answer(11, "downloading");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 12")});
        Answer(12, "downloading");

        // The user's command is outstanding when the next batch is due: it waits for the
        // reply, and the pause starts again from there.
        At(w, 2000);
        w.OnUsers();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("USERS")});
        At(w, 7000);
        At(w, 60000);
        EXPECT_TRUE(NewlySent().empty());
        ASSERT_TRUE(m_sockets.Receive(Msg("USERS anna")));
        At(w, 60001);
        At(w, 65000);
        EXPECT_TRUE(NewlySent().empty());
        At(w, 65001);
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        w.close();
    });
}

TEST_F(AutoUpdateTest, NoBatchOnceTheBoxIsCleared) {
    RunScripted([&](CMainDialog& w) {
        UseTestClock(w);
        LogIn(w);
        NewlySent();
        Box(w)->click();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        Box(w)->click();
        EXPECT_FALSE(w.AutoUpdate().IsEnabled());
        // The batch under way runs to its end; no other follows.
        Answer(11, "downloading");
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 12")});
        Answer(12, "downloading");
        At(w, 10000);
        At(w, 100000);
        EXPECT_TRUE(NewlySent().empty());
        // "Update" still works by hand.
        w.Item<QPushButton>(1022)->click();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        w.close();
    });
}

TEST_F(AutoUpdateTest, NoBatchInProxyMode) {
    CData data;
    data.SetServer("srv", 5560, "ich", "", true, "proxy.example", 3128);
    WriteSettings(data);
    RunScripted([&](CMainDialog& w) {
        UseTestClock(w);
        // A submission batch through the proxy has gone over the list (nothing to submit),
        // so "Update" would send a STATUS for each link.
        w.SendToServer(CServerConnection::kSubmitBatch, std::string());
        ASSERT_EQ(w.m_connection.m_iActual, 2);
        Box(w)->click();
        for (qint64 t : {0, 5000, 10000, 60000}) At(w, t);
        EXPECT_TRUE(m_sockets.sockets.empty());
        EXPECT_TRUE(NewBoxes().empty());
        w.close();
    });
}

TEST_F(WindowTest, TheAutoUpdateChoiceIsKeptForTheNextStartOutsideDataIni) {
    Run([&](CMainDialog& w) {
        EXPECT_FALSE(w.Item<QCheckBox>(kIdAutoUpdate)->isChecked());
        w.Item<QCheckBox>(kIdAutoUpdate)->click();
        w.close();
    });
    EXPECT_TRUE(CUserPreferences().AutoUpdate());
    EXPECT_EQ(Read("data.ini"), DefaultSettingsBytes());
    Run([&](CMainDialog& w) {
        EXPECT_TRUE(w.Item<QCheckBox>(kIdAutoUpdate)->isChecked());
        EXPECT_TRUE(w.AutoUpdate().IsEnabled());
        w.Item<QCheckBox>(kIdAutoUpdate)->click();
        w.close();
    });
    EXPECT_FALSE(CUserPreferences().AutoUpdate());
    Run([&](CMainDialog& w) {
        EXPECT_FALSE(w.Item<QCheckBox>(kIdAutoUpdate)->isChecked());
        EXPECT_FALSE(w.AutoUpdate().IsEnabled());
        w.close();
    });
}
