// The connection controls of the main window on a scripted server: the connect button and the
// status line through every state, proxy mode, the queries and their gate, Update and Debug,
// the rows following the replies, the list reset during a batch and the window's close.
#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "ConnectedWindowFixture.h"

namespace {

const char kProxyChosen[] =
    "Es wurde Verbindung \xFC"
    "ber Proxy gew\xE4"
    "hlt!";

// The Debug box: the batch state, and the request in flight (none when `asked` is empty),
// sent just now by the test's clock.
std::string Dump(int busy, int transmitting, int actual, int update,
                 const std::string& asked = "") {
    return "INFO: Mode: \r\nm_bBusy: " + std::to_string(busy) +
           " - m_bTransmitting: " + std::to_string(transmitting) +
           " - m_iActual: " + std::to_string(actual) + " - m_iUpdate: " + std::to_string(update) +
           "\r\nAnfrage: " +
           (asked.empty() ? std::string("keine")
                          : asked +
                                " - wartet seit 0,0 s auf die Antwort (nach 30 s wird die "
                                "Verbindung beendet)");
}

}  // namespace

// The label and the line tell the truth in each state: idle, an attempt under way, a
// standing login, a failed attempt and a cancelled one.
TEST_F(ConnectedWindowTest, ConnectButtonAndStatusLineInEachState) {
    RunScripted([&](CMainDialog& w) {
        struct Step {
            const char* name;
            std::function<void()> act;
            const char* status;
            const char* label;
            bool connected;
        };
        auto press = [&] { w.m_btnConnect->click(); };
        const Step steps[] = {
            {"idle", [] {}, "Nicht verbunden", "Verbinden", false},
            {"press: attempt under way", press, "Nicht verbunden", "Trennen", false},
            {"accepted, login unanswered", [&] { ASSERT_TRUE(m_sockets.Connected()); },
             "Nicht verbunden", "Trennen", false},
            {"LOGIN OK", [&] { ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN OK"))); }, "Verbunden",
             "Trennen", true},
            {"menu Connect while logged in does nothing", [&] { w.MenuAction(40018)->trigger(); },
             "Verbunden", "Trennen", true},
            {"press: disconnect", press, "Nicht verbunden", "Verbinden", false},
            {"press: new attempt", press, "Nicht verbunden", "Trennen", false},
            {"all ten ports refuse",
             [&] {
                 for (int i = 0; i < 10; ++i) ASSERT_TRUE(m_sockets.Refuse(111)) << i;
             },
             "Nicht verbunden", "Verbinden", false},
            {"press: attempt again", press, "Nicht verbunden", "Trennen", false},
            {"menu Connect during the attempt adds none", [&] { w.MenuAction(40018)->trigger(); },
             "Nicht verbunden", "Trennen", false},
            {"press during the attempt cancels it", press, "Nicht verbunden", "Verbinden", false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            s.act();
            EXPECT_EQ(StatusLine(w), QLatin1String(s.status));
            EXPECT_EQ(w.m_btnConnect->text(), QLatin1String(s.label));
            EXPECT_TRUE(w.m_btnConnect->isEnabled());
            EXPECT_EQ(w.m_bConnected, s.connected);
        }
        // Three attempts, each on a socket of its own; the failed one walked ten ports.
        ASSERT_EQ(m_sockets.sockets.size(), 3u);
        EXPECT_EQ(m_sockets.sockets[0]->sent, std::vector<std::string>{Msg("LOGIN  ")});
        const auto& walk = m_sockets.sockets[1]->connects;
        ASSERT_EQ(walk.size(), 10u);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(walk[static_cast<std::size_t>(i)].host, "127.0.0.1");
            EXPECT_EQ(walk[static_cast<std::size_t>(i)].port, 5560 + i);
        }
        EXPECT_FALSE(m_sockets.Last().Live()) << "the cancelled attempt is closed";
        const std::vector<std::string> boxes = {
            "Information: Mit Server verbunden",
            "Info: Verbindung geschlossen",
            "Error: Es konnte keine Verbindung hergestellt werden [Code: 111]\r\n",
        };
        EXPECT_EQ(NewBoxes(), boxes);
        EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(m_boxes.Boxes()[1].m_uType, MB_OK | MB_ICONINFORMATION);
        EXPECT_EQ(m_boxes.Boxes()[2].m_uType, MB_OK | MB_ICONERROR);
        w.close();
    });
}

// "Disconnect" while idle only sets the line; a refused login keeps the attempt's label
// until the user gives up.
TEST_F(ConnectedWindowTest, DisconnectWhileIdleAndARefusedLogin) {
    RunScripted([&](CMainDialog& w) {
        w.MenuAction(40019)->trigger();
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_TRUE(NewBoxes().empty());

        w.MenuAction(40018)->trigger();
        ASSERT_TRUE(m_sockets.Connected());
        ASSERT_TRUE(m_sockets.Receive(Msg("LOGIN FAILED")));
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Information: Falsches Passwort"});
        EXPECT_EQ(StatusLine(w), QStringLiteral("Nicht verbunden"));
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Trennen"));
        // The refused connection still stands: the button ends it, without a message.
        w.m_btnConnect->click();
        EXPECT_FALSE(m_sockets.Last().Live());
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_TRUE(NewBoxes().empty());
        w.close();
    });
}

// In proxy mode no connection stands between requests: the line keeps "Proxy" and the button
// stays off after each request and after Disconnect.
TEST_F(ConnectedWindowTest, ProxyModeKeepsItsLineAndButtonAcrossRequests) {
    CData data;
    data.SetServer("127.0.0.1", 5560, "anna", "", true, "127.0.0.1", 3128);
    std::string bytes;
    ASSERT_TRUE(SettingsToBytes(data, bytes));
    Write("data.ini", bytes);
    RunScripted([&](CMainDialog& w) {
        auto expectProxyLine = [&](const char* when) {
            EXPECT_EQ(StatusLine(w), QStringLiteral("Proxy")) << when;
            EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden")) << when;
            EXPECT_FALSE(w.m_btnConnect->isEnabled()) << when;
            EXPECT_FALSE(w.m_bConnected) << when;
        };
        expectProxyLine("start");

        w.OnConnectButton();
        ASSERT_EQ(m_boxes.Boxes().size(), 1u);
        EXPECT_EQ(m_boxes.Boxes()[0].m_strText, kProxyChosen);
        EXPECT_EQ(m_boxes.Boxes()[0].m_strTitle, "Info");
        EXPECT_EQ(m_boxes.Boxes()[0].m_uType, MB_OK);
        w.MenuAction(40018)->trigger();
        EXPECT_TRUE(m_sockets.sockets.empty()) << "no login in proxy mode";
        NewBoxes();

        w.MenuAction(40012)->trigger();
        ASSERT_EQ(m_sockets.sockets.size(), 1u);
        EXPECT_EQ(m_sockets.Last().connects[0].host, "127.0.0.1");
        EXPECT_EQ(m_sockets.Last().connects[0].port, 3128);
        ASSERT_TRUE(m_sockets.Connected());
        const std::vector<std::string> sent = NewlySent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rfind("HEAD http://127.0.0.1:5560 HTTP/1.1\r\n", 0), 0u);
        EXPECT_NE(sent[0].find("\r\nKavex CMD: USERS\r\n\r\n\x12", 0), std::string::npos);
        ASSERT_TRUE(m_sockets.Receive(
            "HTTP/1.1 200 OK\r\nKavex Answer: USERS anna\r\nConnection: close\r\n\r\n"));
        ASSERT_TRUE(m_sockets.PeerClose());
        const std::vector<std::string> boxes = {"INFO: USERS anna", "Users: anna\n"};
        EXPECT_EQ(NewBoxes(), boxes);
        EXPECT_EQ(w.m_cmdWindow.Incoming(), "USERS anna\r\n");
        expectProxyLine("after a request");

        w.MenuAction(40019)->trigger();
        expectProxyLine("after Disconnect");
        EXPECT_TRUE(NewBoxes().empty());
        w.close();
    });
}

// Not logged in and not in proxy mode, the queries, Update and the command window's Send
// go nowhere and show nothing.
TEST_F(ConnectedWindowTest, RequestsAreRefusedWhileNotConnected) {
    RunScripted([&](CMainDialog& w) {
        struct Request {
            const char* name;
            std::function<void()> act;
        };
        const Request requests[] = {
            {"Users", [&] { w.MenuAction(40012)->trigger(); }},
            {"Server Version", [&] { w.MenuAction(40013)->trigger(); }},
            {"Var", [&] { w.MenuAction(40014)->trigger(); }},
            {"Update", [&] { w.Item<QPushButton>(1022)->click(); }},
            {"Send", [&] { EXPECT_FALSE(w.SendToServer(0, "VAR")); }},
            {"SysInfo", [&] { w.MenuAction(40015)->trigger(); }},
            {"Html - Dokoment", [&] { w.MenuAction(40006)->trigger(); }},
        };
        for (const Request& r : requests) {
            r.act();
            EXPECT_TRUE(m_sockets.sockets.empty()) << r.name;
            EXPECT_TRUE(m_boxes.Boxes().empty()) << r.name;
        }
        // While the login is unanswered the window is not connected either.
        w.m_btnConnect->click();
        ASSERT_TRUE(m_sockets.Connected());
        NewlySent();
        w.MenuAction(40014)->trigger();
        EXPECT_TRUE(NewlySent().empty());
        w.close();
    });
}

// One request at a time: "Users" twice before the reply sends it once; after the reply it
// goes out again.
TEST_F(ConnectedWindowTest, UsersTwiceBeforeTheReplySendsOnce) {
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        NewlySent();
        NewBoxes();
        w.MenuAction(40012)->trigger();
        w.MenuAction(40012)->trigger();
        w.MenuAction(40014)->trigger();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("USERS")});
        ASSERT_TRUE(m_sockets.Receive(Msg("USERS anna \"bert b\"")));
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Users: anna\nbert b\n"});
        w.MenuAction(40012)->trigger();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("USERS")});

        // The other two queries, each with its box.
        ASSERT_TRUE(m_sockets.Receive(Msg("USERS")));
        w.MenuAction(40013)->trigger();
        ASSERT_TRUE(m_sockets.Receive(Msg("VERSION Kavex-Server 2.0")));
        w.MenuAction(40014)->trigger();
        ASSERT_TRUE(m_sockets.Receive(Msg("VAR 3 0 1 2")));
        EXPECT_EQ(NewlySent(), (std::vector<std::string>{Msg("VERSION"), Msg("VAR")}));
        const std::vector<std::string> boxes = {
            "Users: ", "Version: Kavex-Server Version: 2.0",
            "Var: Downloads: 3\nQueued: 0\nFinished: 1\nUsers online: 2"};
        EXPECT_EQ(NewBoxes(), boxes);
        w.close();
    });
}

// The login submits the waiting links one by one; every reply rewrites its row; Update polls
// the unfinished ones; Debug shows the batch state at each point; the rows reach links.dat.
TEST_F(ConnectedWindowTest, RowsFollowTheRepliesOfBothBatches) {
    RunScripted([&](CMainDialog& w) {
        w.m_data.SetDownloadOptions("/srv/dl", 4, 2, 7);
        w.AddLink("http://a.example/eins.zip");
        w.AddLink("http://b.example/zwei.iso");
        w.AddLink("http://c.example/drei.tar");
        ASSERT_EQ(w.m_listCtrl->model()->rowCount(), 3);
        auto debug = [&] {
            w.Item<QPushButton>(1023)->click();
            const std::vector<std::string> boxes = NewBoxes();
            return boxes.empty() ? std::string() : boxes.back();
        };
        EXPECT_EQ(debug(), Dump(0, 0, 0, 0));

        LogIn(w);
        EXPECT_EQ(NewBoxes(), std::vector<std::string>{"Information: Mit Server verbunden"});
        const char* replies[] = {"GET 11 downloading \"no error\"", "GET 12 finished \"no error\"",
                                 "GET 13 downloading \"no error\""};
        const char* urls[] = {"http://a.example/eins.zip", "http://b.example/zwei.iso",
                              "http://c.example/drei.tar"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const std::vector<std::string> sent = NewlySent();
            ASSERT_EQ(sent.back(), Msg(std::string("GET \"") + urls[i] + "\" 4 207 \"/srv/dl\""));
            EXPECT_EQ(debug(), Dump(1, 1, i, 0, std::string("GET \"") + urls[i] + "\""));
            ASSERT_TRUE(m_sockets.Receive(Msg(replies[i])));
            EXPECT_EQ(Cell(w, i, 1), QStringLiteral("0 B"));
            EXPECT_EQ(Cell(w, i, 2), QLatin1String(i == 1 ? "finished" : "downloading"));
            EXPECT_EQ(Cell(w, i, 3), QStringLiteral("no error"));
        }
        EXPECT_TRUE(NewlySent().empty());
        EXPECT_EQ(debug(), Dump(0, 0, 3, 0));

        // Update: STATUS for the first and the third, the finished second is passed over.
        w.Item<QPushButton>(1022)->click();
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 11")});
        ASSERT_TRUE(
            m_sockets.Receive(Msg("STATUS 11 \"eins.zip\" 100% 4096 finished \"no error\"")));
        EXPECT_EQ(debug(), Dump(0, 1, 3, 2, "STATUS 13"));
        EXPECT_EQ(NewlySent(), std::vector<std::string>{Msg("STATUS 13")});
        ASSERT_TRUE(
            m_sockets.Receive(Msg("STATUS 13 \"drei.tar\" 50% 512 downloading \"404 Not Found\"")));
        EXPECT_EQ(debug(), Dump(0, 0, 3, 3));
        const QString rows[3][4] = {
            {"eins.zip", "4,1 kB", "finished", "no error"},
            {"zwei.iso", "0 B", "finished", "no error"},
            {"drei.tar", "512 B", "downloading", "404 Not Found"},
        };
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(Cell(w, r, c), rows[r][c]) << r << c;
        }
        // Job states are saved while the window stays open.
        const std::string expected = LinksBytes(w.m_links);
        EXPECT_TRUE(WaitFor([&] { return Read("links.dat") == expected; }));
        w.close();
    });
}

// AddLink copies the options of the moment, takes any text, and gives the next row.
TEST_F(ConnectedWindowTest, AddLinkKeepsItsOwnCopyOfTheOptions) {
    RunScripted([&](CMainDialog& w) {
        w.m_data.SetDownloadOptions("/home/anna/dl", 2, 1, 9);
        w.AddLink("http://x.example/pfad/");
        w.AddLink("");
        w.m_data.SetDownloadOptions("/anders", 6, 3, 5);
        ASSERT_EQ(w.m_links.size(), 2u);
        const CLink& first = *w.m_links[0];
        EXPECT_EQ(first.URL(), "http://x.example/pfad/");
        EXPECT_EQ(first.FileName(), "");
        EXPECT_EQ(first.Status(), "local");
        EXPECT_EQ(first.m_iID, 0);
        EXPECT_EQ(first.m_iSize, 0);
        EXPECT_EQ(first.DownloadDir(), "/home/anna/dl");
        EXPECT_EQ(first.m_iTries, 2);
        EXPECT_EQ(first.m_iDownloads, 1);
        EXPECT_EQ(first.m_iPriority, 9);
        EXPECT_EQ(w.m_links[1]->URL(), "");
        EXPECT_EQ(w.m_links[1]->m_iListID, 1);
        EXPECT_EQ(Cell(w, 1, 2), QStringLiteral("local"));
        EXPECT_TRUE(m_sockets.sockets.empty()) << "AddLink sends nothing";
        const std::string expected = LinksBytes(w.m_links);
        EXPECT_TRUE(WaitFor([&] { return Read("links.dat") == expected; }));
        w.close();
    });
}

// "reset Liste " during a batch ends it: a late reply changes nothing, and the next Get
// submits the new list from its start.
TEST_F(ConnectedWindowTest, ResetListDuringABatchEndsIt) {
    RunScripted([&](CMainDialog& w) {
        w.AddLink("http://a.example/eins.zip");
        w.AddLink("http://b.example/zwei.iso");
        LogIn(w);
        NewlySent();
        NewBoxes();
        m_boxes.Answer(IDYES);
        w.Item<QPushButton>(1024)->click();
        ASSERT_TRUE(w.m_links.empty());
        EXPECT_FALSE(w.m_connection.m_bBusy);
        EXPECT_FALSE(w.m_connection.m_bTransmitting);
        EXPECT_EQ(w.m_connection.m_iActual, 0);
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 1 downloading \"no error\"")));
        EXPECT_TRUE(NewlySent().empty());

        w.AddLink("http://c.example/drei.tar");
        EXPECT_TRUE(w.SendToServer(1, ""));
        const std::vector<std::string> sent = NewlySent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rfind("GET \"http://c.example/drei.tar\" ", 0), 0u);
        w.close();
    });
}

// The window's close ends the connection without a word, and still saves.
TEST_F(ConnectedWindowTest, ClosingTheWindowClosesTheConnectionSilently) {
    RunScripted([&](CMainDialog& w) {
        w.AddLink("http://a.example/eins.zip");
        LogIn(w);
        NewBoxes();
        w.close();
        EXPECT_FALSE(m_sockets.Last().Live());
        EXPECT_TRUE(NewBoxes().empty());
    });
    EXPECT_NE(Read("links.dat").find("eins.zip"), std::string::npos);
}
