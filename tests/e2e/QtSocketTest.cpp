// The event-loop socket against peers on 127.0.0.1 in the same process: connect, send,
// receive in pieces, closes, refusals, the connect timeout, and events that must not come.
#include "platform/QtSocket.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/EventLoopWaits.h"

namespace {

struct CEvent {
    enum EKind { Connected, ConnectFailed, Data, Closed, Certificate } kind;
    int error = 0;
    std::string data;
};

// Notes every event; a test may hook the data event to act from inside it.
class CRecorder : public ISocketEvents {
public:
    void OnSocketConnected() override { events.push_back({CEvent::Connected, 0, {}}); }
    void OnSocketConnectFailed(int error) override {
        events.push_back({CEvent::ConnectFailed, error, {}});
    }
    void OnSocketData(const char* data, std::size_t size) override {
        ++depth;
        if (depth > maxDepth) maxDepth = depth;
        received.append(data, size);
        events.push_back({CEvent::Data, 0, std::string(data, size)});
        if (onData) onData(std::string(data, size));
        --depth;
    }
    void OnSocketClosed(int error) override { events.push_back({CEvent::Closed, error, {}}); }
    void OnSocketCertificate(const CPeerCertificate& certificate) override {
        certificates.push_back(certificate);
        events.push_back({CEvent::Certificate, 0, {}});
        if (onCertificate) onCertificate(certificate);
    }

    int Count(CEvent::EKind kind) const {
        int n = 0;
        for (const CEvent& e : events) n += e.kind == kind;
        return n;
    }

    std::vector<CEvent> events;
    std::string received;
    int depth = 0;
    int maxDepth = 0;
    std::function<void(const std::string&)> onData;
    std::vector<CPeerCertificate> certificates;
    std::function<void(const CPeerCertificate&)> onCertificate;
};

// A port on 127.0.0.1 that nothing listens on: bound once, then released.
quint16 FreePort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

class CPeer {
public:
    CPeer() { EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0)); }
    int Port() const { return m_server.serverPort(); }
    // The server side of the next accepted connection.
    QTcpSocket* Accept() {
        if (!RunUntil([&] { return m_server.hasPendingConnections(); })) return nullptr;
        QTcpSocket* peer = m_server.nextPendingConnection();
        QObject::connect(peer, &QTcpSocket::readyRead,
                         [this, peer] { m_received += peer->readAll(); });
        return peer;
    }
    // Connects `socket` to this peer, waits for its connect event and returns the server
    // side; nullptr when either does not come.
    QTcpSocket* Connect(CQtSocket& socket, const CRecorder& events) {
        const int before = events.Count(CEvent::Connected);
        socket.Connect("127.0.0.1", Port(), 3000);
        if (!RunUntil([&] { return events.Count(CEvent::Connected) == before + 1; })) {
            return nullptr;
        }
        return Accept();
    }
    QByteArray m_received;

private:
    QTcpServer m_server;
};

struct CConnectCase {
    const char* name;
    const char* host;
};

class QtSocketConnect : public ::testing::TestWithParam<CConnectCase> {};

TEST_P(QtSocketConnect, SendsAndReceivesInPiecesUntilThePeerCloses) {
    CPeer peer;
    CRecorder events;
    CQtSocket socket(events);
    socket.Connect(GetParam().host, peer.Port(), 3000);
    EXPECT_TRUE(events.events.empty()) << "no event from inside Connect";
    ASSERT_TRUE(RunUntil([&] { return !events.events.empty(); }));
    ASSERT_EQ(events.events[0].kind, CEvent::Connected);

    QTcpSocket* server = peer.Accept();
    ASSERT_NE(server, nullptr);
    const std::string login("LOGIN a b\0", 10);
    EXPECT_TRUE(socket.Send(login));
    ASSERT_TRUE(RunUntil([&] { return peer.m_received.size() >= 10; }));
    EXPECT_EQ(peer.m_received.toStdString(), login);

    // Pieces arrive as they come; framing is the connection's business, not the socket's.
    server->write("VAR 1", 5);
    server->flush();
    ASSERT_TRUE(RunUntil([&] { return events.received.size() >= 5; }));
    server->write(" 2\0USE", 6);
    server->flush();
    ASSERT_TRUE(RunUntil([&] { return events.received.size() >= 11; }));
    EXPECT_EQ(events.received, std::string("VAR 1 2\0USE", 11));

    server->disconnectFromHost();
    ASSERT_TRUE(RunUntil([&] { return events.Count(CEvent::Closed) > 0; }));
    EXPECT_EQ(events.events.back().kind, CEvent::Closed);
    EXPECT_EQ(events.events.back().error, 0);
    EXPECT_FALSE(socket.Send("late")) << "a closed socket takes nothing";
    RunFor(100);
    EXPECT_EQ(events.Count(CEvent::Closed), 1);
}

INSTANTIATE_TEST_SUITE_P(Hosts, QtSocketConnect,
                         ::testing::Values(CConnectCase{"Address", "127.0.0.1"},
                                           CConnectCase{"Name", "localhost"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CFailCase {
    const char* name;
    const char* host;
    int port;  // 0: a freshly released port on 127.0.0.1
    int error;
};

class QtSocketFailure : public ::testing::TestWithParam<CFailCase> {};

TEST_P(QtSocketFailure, ReportsOneFailureWithItsNumber) {
    const CFailCase& c = GetParam();
    CRecorder events;
    CQtSocket socket(events);
    socket.Connect(c.host, c.port == 0 ? FreePort() : c.port, 3000);
    EXPECT_TRUE(events.events.empty()) << "no event from inside Connect";
    ASSERT_TRUE(RunUntil([&] { return !events.events.empty(); }));
    RunFor(50);
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].kind, CEvent::ConnectFailed);
    EXPECT_EQ(events.events[0].error, c.error);
    EXPECT_FALSE(socket.Send("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QtSocketFailure,
    ::testing::Values(CFailCase{"RefusedPort", "127.0.0.1", 0, ECONNREFUSED},
                      CFailCase{"RefusedPortByName", "localhost", 0, ECONNREFUSED},
                      CFailCase{"PortZero", "127.0.0.1", -1, CQtSocket::kErrorBadPort},
                      CFailCase{"PortTooLarge", "127.0.0.1", 65536, CQtSocket::kErrorBadPort},
                      CFailCase{"EmptyHost", "", 5560, CQtSocket::kErrorHostNotFound}),
    [](const auto& info) { return std::string(info.param.name); });

// A listener whose accept queue is full drops every further SYN, as a filtering firewall
// does: the attempt must end by its own timeout.
TEST(QtSocket, GivesUpAfterItsTimeoutOnAHostThatDropsTheConnect) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    // Fill the queue (it holds backlog + 1) with connections nobody accepts.
    std::vector<std::unique_ptr<CRecorder>> fillerEvents;
    std::vector<std::unique_ptr<CQtSocket>> fillers;
    for (int i = 0; i < 2; ++i) {
        fillerEvents.push_back(std::make_unique<CRecorder>());
        fillers.push_back(std::make_unique<CQtSocket>(*fillerEvents.back()));
        fillers.back()->Connect("127.0.0.1", port, 10000);
    }
    ASSERT_TRUE(RunUntil([&] {
        return fillerEvents[0]->Count(CEvent::Connected) +
                   fillerEvents[1]->Count(CEvent::Connected) >
               0;
    }));

    CRecorder events;
    CQtSocket socket(events);
    socket.Connect("127.0.0.1", port, 300);
    ASSERT_TRUE(RunUntil([&] { return !events.events.empty(); }));
    ASSERT_EQ(events.events.size(), 1u);
    EXPECT_EQ(events.events[0].kind, CEvent::ConnectFailed);
    EXPECT_EQ(events.events[0].error, ETIMEDOUT);
    fillers.clear();
    ::close(listener);
}

TEST(QtSocket, CloseDeliversNoFurtherEvent) {
    CPeer peer;
    struct CStep {
        const char* name;
        std::function<void(CQtSocket&, CRecorder&, QTcpSocket*&)> before;
    };
    const std::vector<CStep> steps = {
        {"during the lookup", [&](CQtSocket& s, CRecorder&,
                                  QTcpSocket*&) { s.Connect("localhost", peer.Port(), 3000); }},
        {"during the connect", [&](CQtSocket& s, CRecorder&,
                                   QTcpSocket*&) { s.Connect("127.0.0.1", peer.Port(), 3000); }},
        {"during a refused connect",
         [&](CQtSocket& s, CRecorder&, QTcpSocket*&) { s.Connect("127.0.0.1", FreePort(), 3000); }},
        {"with data and a close waiting",
         [&](CQtSocket& s, CRecorder& e, QTcpSocket*& server) {
             server = peer.Connect(s, e);
             ASSERT_NE(server, nullptr);
             server->write("GET 1 local\0", 12);
             server->waitForBytesWritten(1000);
             server->disconnectFromHost();
             // Let the bytes and the FIN reach our descriptor without running its notifier.
             ::usleep(50 * 1000);
         }},
    };
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.name);
        CRecorder events;
        CQtSocket socket(events);
        QTcpSocket* server = nullptr;
        step.before(socket, events, server);
        const std::size_t before = events.events.size();
        socket.Close();
        RunFor(150);
        EXPECT_EQ(events.events.size(), before);
        EXPECT_FALSE(socket.Send("x"));
    }
}

// The connection makes a fresh socket for each proxy request; the old one's close must not
// reach it through the shared event receiver.
TEST(QtSocket, ADestroyedSocketsLateCloseDoesNotReachTheNextOne) {
    CPeer peer;
    CRecorder events;
    auto first = std::make_unique<CQtSocket>(events);
    QTcpSocket* firstServer = peer.Connect(*first, events);
    ASSERT_NE(firstServer, nullptr);
    firstServer->write("late\0", 5);
    firstServer->waitForBytesWritten(1000);
    firstServer->disconnectFromHost();
    ::usleep(50 * 1000);

    first.reset();
    auto second = std::make_unique<CQtSocket>(events);
    QTcpSocket* secondServer = peer.Connect(*second, events);
    ASSERT_NE(secondServer, nullptr);
    RunFor(150);
    EXPECT_EQ(events.Count(CEvent::Closed), 0);
    EXPECT_EQ(events.Count(CEvent::Data), 0);
    EXPECT_TRUE(second->Send(std::string("USERS\0", 6)));
    ASSERT_TRUE(RunUntil([&] { return peer.m_received.size() >= 6; }));
}

// A data handler runs a nested loop (as a modal box does): further data waits until it
// returns, so the handler never sees a later read inside an earlier one.
TEST(QtSocket, DataEventsDoNotNestAndStayInOrder) {
    CPeer peer;
    CRecorder events;
    CQtSocket socket(events);
    QTcpSocket* server = peer.Connect(socket, events);
    ASSERT_NE(server, nullptr);

    bool first = true;
    events.onData = [&](const std::string&) {
        if (!first) return;
        first = false;
        server->write("second\0", 7);
        server->flush();
        server->disconnectFromHost();
        RunFor(150);
    };
    server->write("first\0", 6);
    server->flush();
    ASSERT_TRUE(RunUntil([&] { return events.Count(CEvent::Closed) == 1; }));
    EXPECT_EQ(events.maxDepth, 1);
    EXPECT_EQ(events.received, std::string("first\0second\0", 13));
    EXPECT_EQ(events.events.back().kind, CEvent::Closed);
}

// "BYE": the handler closes or even destroys its socket from inside the data event.
TEST(QtSocket, AHandlerMayCloseOrDestroyItsSocket) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "close");
        CPeer peer;
        CRecorder events;
        auto socket = std::make_unique<CQtSocket>(events);
        QTcpSocket* server = peer.Connect(*socket, events);
        ASSERT_NE(server, nullptr);
        events.onData = [&](const std::string&) {
            if (destroy)
                socket.reset();
            else
                socket->Close();
        };
        server->write("BYE\0", 4);
        server->flush();
        server->disconnectFromHost();
        ASSERT_TRUE(RunUntil([&] { return events.Count(CEvent::Data) == 1; }));
        RunFor(150);
        EXPECT_EQ(events.events.size(), 2u) << "connected and the one read, nothing after";
    }
}

// More than the kernel takes at once: the rest waits in the queue and goes out in order.
TEST(QtSocket, ALargeSendArrivesWhole) {
    CPeer peer;
    CRecorder events;
    CQtSocket socket(events);
    QTcpSocket* server = peer.Connect(socket, events);
    ASSERT_NE(server, nullptr);
    std::string big(8 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    EXPECT_TRUE(socket.Send(big));
    EXPECT_TRUE(socket.Send("tail"));
    ASSERT_TRUE(RunUntil([&] { return peer.m_received.size() >= qsizetype(big.size() + 4); }));
    EXPECT_TRUE(peer.m_received.toStdString() == big + "tail");
}

// A peer that resets the connection: the send that finds it broken fails, and the close
// comes once, from the loop and not from inside Send, with the reason.
TEST(QtSocket, ASendIntoAResetConnectionFailsAndClosesFromTheLoop) {
    CPeer peer;
    CRecorder events;
    CQtSocket socket(events);
    QTcpSocket* server = peer.Connect(socket, events);
    ASSERT_NE(server, nullptr);
    const linger reset{1, 0};
    ASSERT_EQ(::setsockopt(static_cast<int>(server->socketDescriptor()), SOL_SOCKET, SO_LINGER,
                           &reset, sizeof reset),
              0);
    server->abort();
    // Let the reset reach our descriptor without running its notifier.
    ::usleep(50 * 1000);
    EXPECT_FALSE(socket.Send("x"));
    EXPECT_EQ(socket.SendError(), ECONNRESET) << "the reason is there at once";
    EXPECT_EQ(events.Count(CEvent::Closed), 0);
    ASSERT_TRUE(RunUntil([&] { return events.Count(CEvent::Closed) > 0; }));
    RunFor(100);
    EXPECT_EQ(events.Count(CEvent::Closed), 1);
    EXPECT_EQ(events.events.back().error, ECONNRESET);
    EXPECT_FALSE(socket.Send("late"));
    EXPECT_EQ(socket.SendError(), ENOTCONN);
}

TEST(QtSocketFactory, MakesSocketsThatReportToTheirReceiver) {
    CQtSocketFactory factory;
    CRecorder events;
    std::unique_ptr<ISocket> socket = factory.CreateSocket(events);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(factory.LastError(), 0);
    socket->Connect("127.0.0.1", FreePort(), 3000);
    ASSERT_TRUE(RunUntil([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.events[0].error, ECONNREFUSED);
}

}  // namespace
