// kavex-sim with --tls-cert and --tls-key over 127.0.0.1: the login and commands inside TLS,
// replies cut into pieces and doubled, BYE's close, a plain client refused without an answer,
// and the proxy port left plain. The certificate is made by the openssl command line.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ProxyEnvelope.h"
#include "TestClient.h"
#include "sim/SimProcess.h"

namespace {

// A blocking TLS client that takes any certificate: the sim is what is tested here.
class CTlsTestClient {
public:
    // SSL_set_fd leaves the descriptor with its caller, so SSL_free does not close it and this
    // class must. The checks cover a Connect that stopped early and left some handles unset. No
    // SSL_shutdown is sent: the sim sees the TCP connection end without a TLS closing alert.
    ~CTlsTestClient() {
        if (m_ssl != nullptr) SSL_free(m_ssl);
        if (m_context != nullptr) SSL_CTX_free(m_context);
        if (m_fd >= 0) close(m_fd);
    }
    // TCP connection first, then the TLS handshake on the same descriptor. Meant for one call per
    // object, as the handles are set without freeing earlier ones. Version, Ask and Next need a
    // Connect that returned true.
    bool Connect(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval bound{5, 0};
        // Set before the handshake, so that it bounds the reads inside SSL_connect as well as
        // those in Next. It limits each single receive, not a whole reply: one arriving in slow
        // pieces may take longer than 5 s in all.
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
        if (connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return false;
        // A client context made this way does not verify the peer by default, which lets the
        // handshake succeed with the self-signed certificate of the fixture.
        m_context = SSL_CTX_new(TLS_client_method());
        m_ssl = SSL_new(m_context);
        SSL_set_fd(m_ssl, m_fd);
        return SSL_connect(m_ssl) == 1;
    }
    std::string Version() const { return SSL_get_version(m_ssl); }
    // One reply after sending text; nothing when the sim closes first (or after 5 s).
    std::optional<std::string> Ask(const std::string& text) {
        // The NUL ends the message on the wire. It is built with a count because appending the
        // literal "\0" would add nothing.
        const std::string message = text + std::string(1, '\0');
        if (SSL_write(m_ssl, message.data(), static_cast<int>(message.size())) <= 0)
            return std::nullopt;
        return Next();
    }
    // The next reply without its NUL.
    std::optional<std::string> Next() {
        for (;;) {
            // The buffer is searched before reading, since one read may bring part of a reply or
            // several. With "BYE\0BY" buffered, nul is 3: "BYE" is returned, four bytes are
            // erased, and "BY" waits for the following call.
            const std::size_t nul = m_buffer.find('\0');
            if (nul != std::string::npos) {
                std::string reply = m_buffer.substr(0, nul);
                m_buffer.erase(0, nul + 1);
                return reply;
            }
            char chunk[4096];
            const int got = SSL_read(m_ssl, chunk, sizeof chunk);
            // A close, the receive timeout and a TLS error all end here alike. The bytes of an
            // unfinished reply stay in m_buffer.
            if (got <= 0) return std::nullopt;
            m_buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    std::string m_buffer;
};

// A file that cannot be opened gives an empty string. The tests therefore check for a text that
// must be in the log before those that must not, so an empty log cannot pass.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets a folder, key pair and sim of its own. SetUp makes the files, the test calls
// Start with its extra options, and stops the sim before it reads the log.
struct SimTls : ::testing::Test {
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/kavex-sim-tls-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        // With -nodes the key is stored unencrypted, so no passphrase is asked for. The command's
        // own error text is discarded, hence the hint in the assertion.
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
            dir + "/key.pem -out " + dir + "/cert.pem -days 2 -subj /CN=kavex-sim " +
            "-addext subjectAltName=IP:127.0.0.1 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "openssl (Debian: the openssl package)";
    }
    void TearDown() override {
        // The sim ends before the folder with its log and certificate is removed. A test that has
        // already stopped it comes here a second time, so the result is not checked.
        sim.Stop();
        ASSERT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
    }
    void Start(std::vector<std::string> args) {
        args.insert(args.end(), {"--tls-cert", dir + "/cert.pem", "--tls-key", dir + "/key.pem",
                                 "--user", "anna", "--password", "geheim", "--verbose"});
        std::string error;
        ASSERT_TRUE(sim.Start(args, error, dir + "/sim.log")) << error;
    }
    std::string Log() const { return ReadFile(dir + "/sim.log"); }

    std::string dir;
    CSimProcess sim;
};

TEST_F(SimTls, ServesTheLoginAndCommandsInsideTls) {
    // Replies in pieces of 5 bytes, each followed by a copy: many records per reply.
    Start({"--pieces", "5", "--piece-delay", "1", "--two-in-one"});
    CTlsTestClient c;
    ASSERT_TRUE(c.Connect(sim.ServerPort()));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test: "TLSv1.2" and "TLSv1.3" both pass.
    EXPECT_EQ(c.Version().rfind("TLSv1.", 0), 0u);
    // Every reply comes twice here, so Ask takes the first copy and Next the second. Without that
    // Next, the following Ask would return the old copy instead of its own answer.
    EXPECT_EQ(c.Ask("VERSION"), "ERROR \"not logged in: send LOGIN <user> <password> first\"");
    EXPECT_EQ(c.Next(), "ERROR \"not logged in: send LOGIN <user> <password> first\"");
    EXPECT_EQ(c.Ask("LOGIN anna geheim"), "LOGIN OK");
    EXPECT_EQ(c.Next(), "LOGIN OK");
    EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");
    EXPECT_EQ(c.Next(), "VERSION Kavex-Server 2.0");
    EXPECT_EQ(c.Ask("BYE"), "BYE");
    EXPECT_EQ(c.Next(), "BYE");
    EXPECT_EQ(c.Next(), std::nullopt) << "the sim closes after BYE";
    ASSERT_TRUE(sim.Stop());
    const std::string log = Log();
    EXPECT_TRUE(Has(log, "(TLS): TLS session TLSv1.")) << log;
    EXPECT_TRUE(Has(log, "(TLS): LOGIN anna *** -> LOGIN OK")) << log;
    EXPECT_FALSE(Has(log, "geheim")) << log;
}

TEST_F(SimTls, APlainClientIsClosedWithoutAnAnswerAndTheProxyStaysPlain) {
    Start({});
    CTestClient plain;
    ASSERT_TRUE(plain.Connect(sim.ServerPort()));
    ASSERT_TRUE(plain.SendMessage("LOGIN anna geheim"));
    bool closed = false;
    // ReadToClose also returns an empty string when time runs out, so only closed tells a refusal
    // from a sim that merely stays silent.
    EXPECT_EQ(plain.ReadToClose(closed), "");
    EXPECT_TRUE(closed);

    CTestClient proxy;
    ASSERT_TRUE(proxy.Connect(sim.ProxyPort()));
    ASSERT_TRUE(proxy.Send(ProxyEnvelope("anna", "geheim", "VERSION")));
    EXPECT_TRUE(Has(proxy.ReadToClose(closed), "Kavex Answer: VERSION Kavex-Server 2.0\r\n"));

    ASSERT_TRUE(sim.Stop());
    const std::string log = Log();
    EXPECT_TRUE(Has(log, "(TLS): TLS handshake failed: the client sent no TLS")) << log;
    EXPECT_FALSE(Has(log, "geheim")) << log;
    // The plain bytes did contain this login. Its absence, even in masked form, shows that they
    // were not logged as a command.
    EXPECT_FALSE(Has(log, "LOGIN anna")) << log;
}

}  // namespace
