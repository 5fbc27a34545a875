// The server connection over the real event-loop socket against kavex-sim on 127.0.0.1:
// login and the port walk, job batches, server queries, proxy mode, and servers that close
// in the middle or never answer.
#include "net/ServerConnection.h"
#include "platform/QtClock.h"
#include "platform/QtSocket.h"
#include "sim/SimProcess.h"
#include "tests/support/EventLoopWaits.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CBox {
    std::string text;
    std::string title;
    EMessageIcon icon;
};

// The main window's side, recorded: boxes return at once, as if the user pressed OK.
class CHost : public IConnectionHost {
public:
    void MessageBox(const std::string& text, const std::string& title, EMessageIcon icon) override {
        boxes.push_back({text, title, icon});
    }
    void SetStatusText(int connected) override { status.push_back(connected); }
    void ConnectStarted() override { ++connectStarts; }
    void AppendIncoming(const std::string& text) override { incoming.push_back(text); }
    void UpdateListEntry(CLink&) override { ++rowUpdates; }
    CLinkArray& Links() override { return links; }
    CData& Data() override { return data; }

    void AddLink(const std::string& url) {
        auto link = std::make_unique<CLink>(url, 0, 0, "local");
        link->SetOptions("/downloads", 6, 3, 5);
        link->m_iListID = static_cast<int>(links.size());
        links.push_back(std::move(link));
    }
    bool HasBox(const std::string& title) const {
        for (const CBox& b : boxes)
            if (b.title == title) return true;
        return false;
    }
    const CBox* Box(const std::string& title) const {
        for (const CBox& b : boxes)
            if (b.title == title) return &b;
        return nullptr;
    }
    std::string State(int i) const {
        std::string file, status, error;
        int id = 0, size = 0;
        links[i]->GetInfo(file, id, size, status, error);
        return status;
    }

    std::vector<CBox> boxes;
    std::vector<int> status;
    std::vector<std::string> incoming;
    int connectStarts = 0;
    int rowUpdates = 0;
    CLinkArray links;
    CData data;
};

// The real socket factory, noting every message its sockets send.
class CRecordingSocket : public ISocket {
public:
    CRecordingSocket(std::unique_ptr<ISocket> inner, std::vector<std::string>& sent)
        : m_inner(std::move(inner)), m_sent(sent) {}
    void Connect(const std::string& host, int port, int timeoutMs) override {
        m_inner->Connect(host, port, timeoutMs);
    }
    void ConnectTls(const std::string& host, int port, int timeoutMs) override {
        m_inner->ConnectTls(host, port, timeoutMs);
    }
    void AcceptCertificate() override { m_inner->AcceptCertificate(); }
    std::string TlsFailureText() const override { return m_inner->TlsFailureText(); }
    bool Send(const std::string& bytes) override {
        m_sent.push_back(bytes);
        return m_inner->Send(bytes);
    }
    int SendError() const override { return m_inner->SendError(); }
    void Close() override { m_inner->Close(); }

private:
    std::unique_ptr<ISocket> m_inner;
    std::vector<std::string>& m_sent;
};

class CRecordingFactory : public ISocketFactory {
public:
    std::unique_ptr<ISocket> CreateSocket(ISocketEvents& events) override {
        std::unique_ptr<ISocket> inner = m_real.CreateSocket(events);
        if (!inner) return inner;
        return std::make_unique<CRecordingSocket>(std::move(inner), sent);
    }
    int LastError() const override { return m_real.LastError(); }

    std::vector<std::string> sent;

private:
    CQtSocketFactory m_real;
};

class ConnectionE2E : public ::testing::Test {
protected:
    // Starts the sim with `args` and aims the settings at it.
    void StartSim(const std::vector<std::string>& args, bool proxy = false, int portShift = 0) {
        std::string error;
        ASSERT_TRUE(sim.Start(args, error)) << error;
        host.data.SetServer("127.0.0.1", sim.ServerPort() - portShift, "anna", "geheim", proxy,
                            "127.0.0.1", sim.ProxyPort());
        connection.SetMainDialog(&host);
    }
    void LogIn() {
        ASSERT_TRUE(connection.OpenConnection());
        ASSERT_TRUE(RunUntil([&] { return host.HasBox("Information"); }));
        ASSERT_TRUE(connection.IsLoggedIn());
    }
    bool Idle() const { return !connection.m_bBusy && !connection.m_bTransmitting; }

    CSimProcess sim;
    CHost host;
    CRecordingFactory factory;
    CQtClock clock;
    CServerConnection connection{factory, clock};
};

// The whole road of three jobs: login submits them, a status batch polls them, and the
// three queries show their boxes.
TEST_F(ConnectionE2E, LogsInSubmitsPollsAndQueries) {
    StartSim({"--user", "anna", "--password", "geheim", "--duration", "60000"});
    host.AddLink("http://example.invalid/a/one.iso");
    host.AddLink("http://example.invalid/two.zip");
    host.AddLink("http://example.invalid/three.tar");
    LogIn();
    EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");
    EXPECT_EQ(host.status.back(), 1);

    ASSERT_TRUE(RunUntil([&] { return Idle() && host.State(2) == "downloading"; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.links[i]->GetID(), i + 1);
        EXPECT_EQ(host.State(i), "downloading");
    }

    connection.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(host.incoming.size(), 6u);
    EXPECT_EQ(host.incoming[3].rfind("STATUS 1 \"one.iso\" ", 0), 0u) << host.incoming[3];

    struct CQuery {
        const char* command;
        const char* title;
        std::string text;
    };
    const CQuery queries[] = {
        {"USERS", "Users", "anna\n"},
        {"VERSION", "Version", "Kavex-Server Version: 2.0"},
        {"VAR", "Var", "Downloads: 3\nQueued: 0\nFinished: 0\nUsers online: 1"},
    };
    for (const CQuery& q : queries) {
        SCOPED_TRACE(q.command);
        connection.SendCommand(CServerConnection::kCommand, q.command);
        ASSERT_TRUE(RunUntil([&] { return host.HasBox(q.title); }));
        EXPECT_EQ(host.Box(q.title)->text, q.text);
        EXPECT_TRUE(Idle());
    }
    for (const std::string& line : host.incoming)
        EXPECT_EQ(line.find("geheim"), std::string::npos) << "the password is echoed nowhere";
}

// A server that follows every reply with a copy of it in the same write. The copy was sent
// before the client's next request went out, so it answers nothing: each link is asked for
// once and gets its own job, no job is orphaned, and the repeated VAR opens one box.
TEST_F(ConnectionE2E, EveryReplySentTwiceStillGivesEachLinkItsOwnJob) {
    StartSim({"--two-in-one", "--duration", "2000", "--user", "anna", "--password", "geheim"});
    const std::vector<std::string> urls = {
        "http://example.invalid/one.iso", "http://example.invalid/two-fail.zip",
        "http://example.invalid/three.tar", "http://example.invalid/four.iso",
        "http://example.invalid/five.iso"};
    for (const std::string& url : urls) host.AddLink(url);
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return Idle() && host.State(4) == "downloading"; }));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.links[i]->GetID(), i + 1);
        EXPECT_EQ(host.State(i), "downloading");
    }

    // The failing job breaks off after half the duration; then one status batch.
    RunFor(1100);
    connection.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        std::string file, status, error;
        int id = 0, size = 0;
        host.links[i]->GetInfo(file, id, size, status, error);
        EXPECT_EQ(id, i + 1);
        if (i == 1) {
            EXPECT_EQ(status, "finished");
            EXPECT_EQ(error, "404 Not Found");
            EXPECT_EQ(size, 1000000);
        } else {
            EXPECT_EQ(error, "no error");
        }
    }

    connection.SendCommand(CServerConnection::kCommand, "VAR");
    ASSERT_TRUE(RunUntil([&] { return host.HasBox("Var") && Idle(); }));
    RunFor(100);
    int var = 0, downloads = -1, finished = -1;
    for (const CBox& box : host.boxes) {
        if (box.title != "Var") continue;
        ++var;
        std::sscanf(box.text.c_str(), "Downloads: %d\nQueued: 0\nFinished: %d", &downloads,
                    &finished);
    }
    EXPECT_EQ(var, 1);
    EXPECT_EQ(downloads + finished, 5) << "one job per link, none orphaned";

    std::vector<std::string> expected = {std::string("LOGIN anna geheim") + '\0'};
    for (const std::string& url : urls) {
        expected.push_back("GET \"" + url + "\" 6 305 \"/downloads\"" + '\0');
    }
    for (int id = 1; id <= 5; ++id) expected.push_back("STATUS " + std::to_string(id) + '\0');
    expected.push_back(std::string("VAR") + '\0');
    EXPECT_EQ(factory.sent, expected);
    // Every reply arrived twice and was echoed twice, the second LOGIN OK included.
    EXPECT_EQ(host.incoming.size(), 1u + 2 * (5 + 5 + 1));
    EXPECT_EQ(host.boxes.size(), 2u) << "Mit Server verbunden, Var";
}

// A server that files a REGET as a new job and names other jobs' IDs in its STATUS replies:
// the REGET's new ID goes into the link and its mark is cleared, so no later batch sends it
// again; each STATUS answer ends its link's step, the link keeps its own ID, and the status
// batch reaches its end.
TEST_F(ConnectionE2E, NewAndOtherJobIdsInTheAnswersKeepTheBatchesGoing) {
    StartSim({"--other-ids", "--duration", "60000"});
    host.AddLink("http://example.invalid/one.iso");
    host.AddLink("http://example.invalid/two.zip");
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return Idle() && host.State(1) == "downloading"; }));
    ASSERT_EQ(host.links[0]->GetID(), 1);
    ASSERT_EQ(host.links[1]->GetID(), 2);

    host.links[0]->m_iReget = 1;
    connection.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(host.links[0]->GetID(), 3) << "the ID of the restarted job";
    EXPECT_EQ(host.links[0]->m_iReget, 0);
    EXPECT_EQ(host.State(0), "reget");
    EXPECT_EQ(connection.m_iActual, 2);

    const std::size_t echoed = host.incoming.size();
    connection.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(connection.m_iUpdate, 2);
    ASSERT_EQ(host.incoming.size(), echoed + 2);
    EXPECT_EQ(host.incoming[echoed].rfind("STATUS 1003 \"one.iso\" ", 0), 0u)
        << host.incoming[echoed];
    EXPECT_EQ(host.incoming[echoed + 1].rfind("STATUS 1002 \"two.zip\" ", 0), 0u);
    EXPECT_EQ(host.links[0]->GetID(), 3);
    EXPECT_EQ(host.links[1]->GetID(), 2);
    EXPECT_EQ(host.State(0), "reget");
    EXPECT_EQ(host.State(1), "downloading");

    // Nothing is marked any more: a new submission sends nothing.
    connection.SendCommand(CServerConnection::kSubmitBatch, "");
    RunFor(100);
    const std::vector<std::string> expected = {
        std::string("LOGIN anna geheim") + '\0',
        std::string("GET \"http://example.invalid/one.iso\" 6 305 \"/downloads\"") + '\0',
        std::string("GET \"http://example.invalid/two.zip\" 6 305 \"/downloads\"") + '\0',
        std::string("REGET 1") + '\0',
        std::string("STATUS 3") + '\0',
        std::string("STATUS 2") + '\0'};
    EXPECT_EQ(factory.sent, expected);
    EXPECT_FALSE(host.HasBox("Error"));
}

// The server listens three ports above the configured one: three refusals, then the login.
TEST_F(ConnectionE2E, WalksThePortsUpToTheServer) {
    StartSim({"--walk", "3"}, false, 3);
    LogIn();
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");
}

// Proxy mode: no login, one proxy connection per request, and each answer unwrapped.
TEST_F(ConnectionE2E, ProxyModeCarriesQueriesAndBatches) {
    StartSim({"--user", "anna", "--password", "geheim", "--duration", "60000"}, true);
    EXPECT_TRUE(connection.OpenConnection()) << "proxy mode needs no connection";
    connection.SendCommand(CServerConnection::kCommand, "VERSION");
    ASSERT_TRUE(RunUntil([&] { return host.HasBox("Version") && Idle(); }));
    EXPECT_EQ(host.Box("INFO")->text, "VERSION Kavex-Server 2.0");
    EXPECT_EQ(host.Box("Version")->text, "Kavex-Server Version: 2.0");

    host.AddLink("http://example.invalid/p1.iso");
    host.AddLink("http://example.invalid/p2.iso");
    connection.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(host.State(0), "downloading");
    EXPECT_EQ(host.State(1), "downloading");
    connection.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(host.incoming.back().rfind("STATUS 2 \"p2.iso\" ", 0), 0u) << host.incoming.back();
    EXPECT_FALSE(host.HasBox("Error"));
    EXPECT_FALSE(connection.IsLoggedIn());
}

// The server ends the connection after its third reply (login, two GETs) in a batch of
// five: one "Verbindung geschlossen", the batch ends, and a new login goes on with the rest.
TEST_F(ConnectionE2E, AServerClosingInTheMiddleOfABatchEndsItCleanly) {
    StartSim({"--close-after", "3", "--duration", "60000"});
    for (int i = 0; i < 5; ++i) host.AddLink("http://example.invalid/f" + std::to_string(i));
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        host.boxes.clear();
        // The whole round may be over before the loop first looks: wait for its end.
        ASSERT_TRUE(connection.OpenConnection());
        ASSERT_TRUE(RunUntil([&] { return host.HasBox("Info"); }));
        ASSERT_EQ(host.boxes.size(), 2u);
        EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");
        EXPECT_EQ(host.boxes[1].text, "Verbindung geschlossen");
        EXPECT_EQ(host.status.back(), 0);
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_TRUE(Idle());
        // Each login submits two more links before the server hangs up.
        EXPECT_EQ(host.State(2 * round - 1), "downloading");
        EXPECT_EQ(host.State(2 * round), "local");
    }
}

// A server that accepts but never answers: the loop keeps running, and Disconnect resets
// everything so that the next attempt starts afresh.
TEST_F(ConnectionE2E, AServerThatNeverAnswersLeavesTheClientUsable) {
    StartSim({"--no-answer", "all"});
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    ASSERT_TRUE(connection.OpenConnection());
    ASSERT_TRUE(RunUntil([&] { return connection.IsOpen() && !connection.IsConnecting(); }));
    RunFor(300);
    EXPECT_GT(ticks, 5) << "the event loop went on while the login waited";
    EXPECT_FALSE(connection.IsLoggedIn());
    EXPECT_TRUE(host.boxes.empty());

    connection.OnClose(10);
    EXPECT_FALSE(connection.IsOpen());
    EXPECT_EQ(host.status.back(), 0);
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_TRUE(connection.OpenConnection());
    EXPECT_TRUE(RunUntil([&] { return connection.IsOpen() && !connection.IsConnecting(); }));
    connection.OnClose(10);
}

}  // namespace
