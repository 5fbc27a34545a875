// The server connection in TLS over the real event-loop socket against kavex-sim with
// certificates made here: the first connect asks and the login then travels inside TLS (a tap
// on the wire sees no byte of it in clear), the next connect does not ask, a changed
// certificate is refused with a warning, certificates for another name or from a CA of the
// system's store, TLS against a plain server and plain against a TLS server, a server that
// never finishes the handshake, and the port walk.
#include "net/ServerConnection.h"
#include "net/TlsText.h"
#include "platform/QtClock.h"
#include "platform/QtSocket.h"
#include "sim/SimProcess.h"
#include "tests/net/Fakes.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The main window's side as the connection tests' host has it (boxes recorded, TLS chosen per
// server and port, trusted certificates kept), with each certificate question answered from
// the loop as scripted.
class CTlsHost : public FakeHost {
public:
    void AskCertificateTrust(const CCertificateQuestion& question) override {
        FakeHost::AskCertificateTrust(question);
        QTimer::singleShot(0, [this, id = question.m_uId] {
            if (connection != nullptr) connection->CertificateAnswered(id, trust);
        });
    }

    bool HasBox(const std::string& title) const {
        for (const Box& b : boxes)
            if (b.title == title) return true;
        return false;
    }

    CServerConnection* connection = nullptr;
    bool trust = false;
};

// A relay between the client and the server that keeps every byte it passes on, both ways.
class CWireTap {
public:
    explicit CWireTap(int upstreamPort) : m_upstream(upstreamPort) {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                auto* server = new QTcpSocket(client);
                server->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_upstream));
                QObject::connect(client, &QTcpSocket::readyRead, [this, client, server] {
                    const QByteArray bytes = client->readAll();
                    toServer += bytes.toStdString();
                    server->write(bytes);
                });
                QObject::connect(server, &QTcpSocket::readyRead, [this, client, server] {
                    const QByteArray bytes = server->readAll();
                    toClient += bytes.toStdString();
                    client->write(bytes);
                });
                QObject::connect(server, &QTcpSocket::disconnected, client,
                                 [client] { client->disconnectFromHost(); });
                QObject::connect(client, &QTcpSocket::disconnected, server,
                                 [server] { server->disconnectFromHost(); });
            }
        });
    }
    int Port() const { return m_server.serverPort(); }

    std::string toServer;
    std::string toClient;

private:
    int m_upstream;
    QTcpServer m_server;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class TlsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        host.connection = &connection;
        connection.SetMainDialog(&host);
    }
    std::string Dir() const { return m_dir.path().toStdString(); }
    std::string LogPath() const { return Dir() + "/sim.log"; }
    std::string SimLog() const {
        QFile f(QString::fromStdString(LogPath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    CTestCertificate SelfSigned(const std::string& stem, const std::string& cn,
                                const std::string& altNames) {
        CTestCertificate c;
        std::string error;
        EXPECT_TRUE(TestCertificates::SelfSigned(Dir(), stem, cn, altNames, c, error)) << error;
        return c;
    }
    // The sim with `args`, serving TLS with `certificate` unless it is null; the client aimed
    // at `port` (the sim's server port when 0), with TLS on or off.
    void StartSim(std::vector<std::string> args, const CTestCertificate* certificate, bool tls,
                  int port = 0) {
        args.insert(args.end(), {"--user", "anna", "--password", "geheim", "--verbose"});
        if (certificate != nullptr) {
            args.insert(args.end(),
                        {"--tls-cert", certificate->m_strCert, "--tls-key", certificate->m_strKey});
        }
        std::string error;
        ASSERT_TRUE(sim.Start(args, error, LogPath())) << error;
        Aim(port != 0 ? port : sim.ServerPort(), tls);
    }
    void Aim(int port, bool tls) {
        host.data.SetServer("127.0.0.1", port, "anna", "geheim", false, "127.0.0.1", 8080);
        host.tls.clear();
        if (tls) host.tls.insert("127.0.0.1:" + std::to_string(port));
    }
    // Connects and waits for the outcome: logged in, or a box, or the attempt's end.
    void Connect() {
        host.boxes.clear();
        ASSERT_TRUE(connection.OpenConnection());
        ASSERT_TRUE(RunUntil([&] { return !connection.IsConnecting(); }));
        ASSERT_TRUE(RunUntil([&] { return !connection.IsOpen() || !host.boxes.empty(); }));
    }
    std::string Key(int port) const { return "127.0.0.1:" + std::to_string(port); }

    QTemporaryDir m_dir;
    CSimProcess sim;
    CTlsHost host;
    CQtSocketFactory factory;
    CQtClock clock;
    CServerConnection connection{factory, clock};
};

// The road of a first TLS connection: the user is asked about the self-signed certificate,
// trusts it, and the login and a query travel inside TLS; the next connect does not ask.
TEST_F(TlsE2E, FirstConnectAsksAndAfterTrustTheLoginTravelsInsideTls) {
    const CTestCertificate cert = SelfSigned("server", "kavex.test", "IP:127.0.0.1,DNS:localhost");
    StartSim({}, &cert, true);
    CWireTap tap(sim.ServerPort());
    Aim(tap.Port(), true);
    host.trust = true;
    Connect();
    ASSERT_TRUE(connection.IsLoggedIn()) << (host.boxes.empty() ? "" : host.boxes[0].text);
    ASSERT_EQ(host.questions.size(), 1u);
    const std::string& text = host.questions[0].m_strText;
    EXPECT_EQ(host.questions[0].m_strTitle, "Zertifikat nicht vertrauensw\xFCrdig");
    EXPECT_TRUE(Has(text, "Das Zertifikat des Servers " + Key(tap.Port()))) << text;
    EXPECT_TRUE(Has(text, "- Es ist selbst signiert")) << text;
    EXPECT_FALSE(Has(text, "Namen")) << "the certificate is for 127.0.0.1: " << text;
    EXPECT_TRUE(Has(text, "Ausgestellt f\xFCr: CN=kavex.test\r\n")) << text;
    EXPECT_TRUE(Has(text, "G\xFCltig von ")) << text;
    EXPECT_TRUE(Has(text, TlsText::Fingerprint(cert.m_strSha256))) << text;
    EXPECT_EQ(host.trusted[Key(tap.Port())], cert.m_strSha256);
    EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");

    connection.SendCommand(CServerConnection::kCommand, "VERSION");
    ASSERT_TRUE(RunUntil([&] { return host.HasBox("Version"); }));

    // The sim saw a TLS session and the login inside it; the wire carried none of it in clear.
    const std::string log = SimLog();
    EXPECT_TRUE(Has(log, "(TLS): TLS session TLSv1.")) << log;
    EXPECT_TRUE(Has(log, "(TLS): LOGIN anna *** -> LOGIN OK")) << log;
    ASSERT_GE(tap.toServer.size(), 3u);
    EXPECT_EQ(tap.toServer.substr(0, 2), "\x16\x03") << "a TLS handshake record first";
    for (const char* clear : {"geheim", "LOGIN", "anna", "VERSION"})
        EXPECT_FALSE(Has(tap.toServer, clear)) << clear;
    for (const char* clear : {"LOGIN OK", "Kavex-Server"})
        EXPECT_FALSE(Has(tap.toClient, clear)) << clear;

    // The second connect passes the trusted certificate without a question.
    connection.OnClose(10);
    host.trust = false;
    Connect();
    EXPECT_TRUE(connection.IsLoggedIn());
    EXPECT_EQ(host.questions.size(), 1u);
}

// Another certificate on the same server and port: refused with the warning until the user
// trusts the new one, which then replaces the old.
TEST_F(TlsE2E, AChangedCertificateIsRefusedWithAWarningUntilTrusted) {
    const CTestCertificate first = SelfSigned("first", "kavex.test", "IP:127.0.0.1");
    const CTestCertificate second = SelfSigned("second", "kavex.test", "IP:127.0.0.1");
    StartSim({}, &first, true);
    const int port = sim.ServerPort();
    host.trusted[Key(port)] = first.m_strSha256;
    Connect();
    ASSERT_TRUE(connection.IsLoggedIn());
    EXPECT_TRUE(host.questions.empty());
    connection.OnClose(10);
    ASSERT_TRUE(sim.Stop());

    StartSim({"--port", std::to_string(port)}, &second, true);
    host.trust = false;
    Connect();
    EXPECT_FALSE(connection.IsLoggedIn());
    EXPECT_FALSE(connection.IsOpen());
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.questions[0].m_strTitle, "Warnung: Zertifikat ge\xE4ndert");
    EXPECT_TRUE(Has(host.questions[0].m_strText, TlsText::Fingerprint(first.m_strSha256)));
    EXPECT_TRUE(Has(host.questions[0].m_strText, TlsText::Fingerprint(second.m_strSha256)));
    EXPECT_EQ(host.trusted[Key(port)], first.m_strSha256);
    RunFor(100);
    EXPECT_FALSE(Has(SimLog(), "LOGIN anna")) << "nothing was sent to the changed server";

    host.trust = true;
    Connect();
    EXPECT_TRUE(connection.IsLoggedIn());
    EXPECT_EQ(host.questions.size(), 2u);
    EXPECT_EQ(host.trusted[Key(port)], second.m_strSha256);
}

// What the checks find in certificates for another name, and in those a CA of the store
// signs (the store is pointed at the test's own CA, as SSL_CERT_FILE lets any OpenSSL user).
TEST_F(TlsE2E, TheStoreAndTheNameDecideWhetherTheUserIsAsked) {
    CTestCertificate authority;
    std::string error;
    ASSERT_TRUE(TestCertificates::Authority(Dir(), "ca", authority, error)) << error;
    struct CCase {
        const char* name;
        CTestCertificate cert;
        bool asked;
        bool selfSigned;
        bool otherName;
    };
    CTestCertificate signedHere, signedOther;
    ASSERT_TRUE(TestCertificates::SignedBy(authority, Dir(), "here", "kavex.test", "IP:127.0.0.1",
                                           signedHere, error))
        << error;
    ASSERT_TRUE(TestCertificates::SignedBy(authority, Dir(), "other", "other.example",
                                           "DNS:other.example", signedOther, error))
        << error;
    const CCase cases[] = {
        {"self-signed for another name",
         SelfSigned("selfother", "other.example", "DNS:other.example"), true, true, true},
        {"signed by the store's CA", signedHere, false, false, false},
        {"signed by the store's CA for another name", signedOther, true, false, true},
    };
    qputenv("SSL_CERT_FILE", QByteArray::fromStdString(authority.m_strCert));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.questions.clear();
        host.trusted.clear();
        StartSim({}, &c.cert, true);
        Connect();
        EXPECT_EQ(connection.IsLoggedIn(), !c.asked);
        ASSERT_EQ(host.questions.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const std::string& text = host.questions[0].m_strText;
            EXPECT_EQ(Has(text, "selbst signiert"), c.selfSigned) << text;
            EXPECT_EQ(Has(text,
                          "- Es ist nicht f\xFCr den Namen \x84"
                          "127.0.0.1\x93 ausgestellt."),
                      c.otherName)
                << text;
            EXPECT_TRUE(Has(text, "Ausgestellt f\xFCr: CN=other.example")) << text;
            EXPECT_TRUE(host.trusted.empty()) << "the user said no";
        }
        connection.OnClose(10);
        ASSERT_TRUE(sim.Stop());
    }
    qunsetenv("SSL_CERT_FILE");
}

// TLS on against a plain server, plain against a TLS server, and a server that takes the
// connection but never finishes the handshake: each ends in its message within the connect
// timeout (the other nine ports of the walk refuse at once), and no password crosses in TLS
// mode.
TEST_F(TlsE2E, MismatchedServersEndInAClearMessageWithinTheTimeout) {
    const CTestCertificate cert = SelfSigned("server", "kavex.test", "IP:127.0.0.1");
    struct CCase {
        const char* name;
        bool simTls;
        bool clientTls;
        const char* begins;
        const char* simSays;
    };
    const CCase cases[] = {
        {"TLS on, plain server", false, true,
         "Es konnte keine verschl\xFCsselte Verbindung (TLS) hergestellt werden: Der Server "
         "127.0.0.1 antwortet an Port ",
         nullptr},
        {"TLS off, TLS server", true, false,
         "Der Server hat die Verbindung beendet, ohne auf die Anmeldung zu antworten.\r\nSpricht "
         "der Server TLS",
         "TLS handshake failed: the client sent no TLS"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartSim({}, c.simTls ? &cert : nullptr, c.clientTls);
        QElapsedTimer clock;
        clock.start();
        Connect();
        EXPECT_LT(clock.elapsed(), CServerConnection::kConnectTimeoutMs);
        EXPECT_FALSE(connection.IsLoggedIn());
        EXPECT_FALSE(connection.IsOpen());
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, "Error");
        EXPECT_EQ(host.boxes[0].text.rfind(c.begins, 0), 0u) << host.boxes[0].text;
        EXPECT_TRUE(host.questions.empty());
        EXPECT_TRUE(host.incoming.empty()) << "no garbled reply reached the window";
        ASSERT_TRUE(sim.Stop());
        const std::string log = SimLog();
        if (c.simSays != nullptr) {
            EXPECT_TRUE(Has(log, c.simSays)) << log;
        }
        if (c.clientTls) {
            EXPECT_FALSE(Has(log, "LOGIN anna")) << log;
        }
        EXPECT_FALSE(Has(log, "geheim")) << log;
    }

    // A peer that takes the connection and says nothing: the handshake gives up at the
    // connect timeout.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    Aim(silent.serverPort(), true);
    host.boxes.clear();
    ASSERT_TRUE(connection.OpenConnection());
    ASSERT_TRUE(
        RunUntil([&] { return !host.boxes.empty(); }, CServerConnection::kConnectTimeoutMs + 5000));
    EXPECT_EQ(host.boxes[0].text.rfind("Zeit\xFC"
                                       "berschreitung: Der Server 127.0.0.1 hat die Verbindung an "
                                       "Port " +
                                           std::to_string(silent.serverPort()) + " angenommen",
                                       0),
              0u)
        << host.boxes[0].text;
    EXPECT_FALSE(connection.IsOpen());
}

// The walk in TLS: three refused ports, then the TLS server, whose certificate is asked
// about and kept for the port that answered.
TEST_F(TlsE2E, ThePortWalkReachesTheTlsServer) {
    const CTestCertificate cert = SelfSigned("server", "kavex.test", "IP:127.0.0.1");
    StartSim({"--walk", "3"}, &cert, true);
    Aim(sim.ServerPort() - 3, true);
    host.trust = true;
    Connect();
    ASSERT_TRUE(connection.IsLoggedIn()) << (host.boxes.empty() ? "" : host.boxes[0].text);
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(Has(host.questions[0].m_strText, Key(sim.ServerPort())));
    EXPECT_EQ(host.trusted,
              (std::map<std::string, std::string>{{Key(sim.ServerPort()), cert.m_strSha256}}));
    EXPECT_TRUE(Has(SimLog(), "(TLS): LOGIN anna *** -> LOGIN OK"));
}

}  // namespace
