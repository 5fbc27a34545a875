// The running kavex-sim over 127.0.0.1: started as the client's tests start it, several
// clients at once, the proxy, jobs over time, the fault switches, garbage and abrupt closes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "ProxyEnvelope.h"
#include "TestClient.h"
#include "sim/SimProcess.h"

namespace {

// The proxy's whole response to one envelope, and whether the proxy closed afterwards.
std::string ThroughProxy(int port, const std::string& envelope, bool& closed) {
    // If connecting or sending fails, the result is empty and closed keeps the value the caller
    // gave it, as only ReadToClose sets it.
    CTestClient c;
    if (!c.Connect(port) || !c.Send(envelope)) return {};
    return c.ReadToClose(closed);
}

// Returns the header's value up to its line end, and "(none)" when the header is absent, so that a
// missing answer differs from an empty one.
std::string AnswerOf(const std::string& response) {
    const size_t at = response.find("Kavex Answer: ");
    if (at == std::string::npos) return "(none)";
    // 14 is the length of "Kavex Answer: " with its blank, and has to change along with that text.
    const size_t start = at + 14;
    // Without a line end, find gives npos; the count is then still larger than what is left, and
    // substr returns the rest.
    return response.substr(start, response.find("\r\n", start) - start);
}

struct Sim : ::testing::Test {
    CSimProcess sim;
    // A failed ASSERT leaves only this helper, not the calling test, which then runs on without a
    // server.
    void Start(const std::vector<std::string>& args, const std::string& stderrPath = {}) {
        std::string error;
        ASSERT_TRUE(sim.Start(args, error, stderrPath)) << error;
    }
    // Connects as well, so pass a client that still needs its connection. The default password
    // works wherever the simulator was started without credentials, since any login is then
    // accepted.
    void Login(CTestClient& c, const std::string& user = "anna", const std::string& pw = "pw") {
        ASSERT_TRUE(c.Connect(sim.ServerPort()));
        ASSERT_EQ(c.Ask("LOGIN " + user + " " + pw), "LOGIN OK");
    }
};

TEST_F(Sim, DoesNotStartWithATlsCertificateItCannotLoad) {
    CSimProcess tls;
    std::string error;
    EXPECT_FALSE(tls.Start(
        {"--tls-cert", "/nonexistent/cert.pem", "--tls-key", "/nonexistent/key.pem"}, error));
}

TEST_F(Sim, StartsOnFreePortsAndEndsCleanlyOnSigterm) {
    Start({});
    EXPECT_GT(sim.ServerPort(), 0);
    EXPECT_GT(sim.ProxyPort(), 0);
    EXPECT_NE(sim.ServerPort(), sim.ProxyPort());
    // The ports are read from this line, so its exact wording is part of what a parent process
    // relies on.
    EXPECT_EQ(sim.FirstLine(), "kavex-sim: server 127.0.0.1:" + std::to_string(sim.ServerPort()) +
                                   " proxy 127.0.0.1:" + std::to_string(sim.ProxyPort()));
    CTestClient c;
    Login(c);
    EXPECT_TRUE(sim.Stop());

    // The same object is started again after its Stop. A proxy that is switched off shows as port
    // -1, not 0.
    Start({"--proxy-port", "off"});
    EXPECT_EQ(sim.ProxyPort(), -1);
    EXPECT_TRUE(sim.Stop());

    int server = 0, proxy = 0;
    // An IPv6 address has colons of its own, so the port must be taken from behind the closing
    // bracket.
    EXPECT_TRUE(CSimProcess::ParseFirstLine("kavex-sim: server [::1]:5560 proxy [::1]:8080", server,
                                            proxy));
    EXPECT_EQ(server, 5560);
    EXPECT_EQ(proxy, 8080);
    EXPECT_FALSE(CSimProcess::ParseFirstLine("kavex-sim: cannot listen", server, proxy));
}

TEST_F(Sim, JobGoesFromDownloadingToFinishedWithGrowingSize) {
    Start({"--duration", "400", "--size", "1000"});
    CTestClient c;
    Login(c);
    EXPECT_EQ(c.Ask("GET \"http://h/a.bin\" 6 305 \"/tmp\""), "GET 1 downloading \"no error\"");
    EXPECT_EQ(c.Ask("GET \"http://h/fail.bin\" 6 305 \"\""), "GET 2 downloading \"no error\"");

    std::vector<long long> sizes;
    std::string last;
    // 200 rounds with 20 ms pauses allow at least 4 seconds for a 400 ms job, so a slow machine
    // does not fail the test, yet a job that never finishes cannot hang it.
    for (int i = 0; i < 200 && last.find(" finished ") == std::string::npos; ++i) {
        // A missing reply becomes "(none)", which fails the keyword check below with a readable
        // message.
        last = c.Ask("STATUS 1").value_or("(none)");
        std::istringstream words(last);
        std::string keyword, id, name, percent;
        long long size = -1;
        // Splitting at blanks works because the reply has the file name as a single word; the size
        // is the fifth word.
        words >> keyword >> id >> name >> percent >> size;
        ASSERT_EQ(keyword, "STATUS") << last;
        sizes.push_back(size);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(last, "STATUS 1 \"a.bin\" 100% 1000 finished \"no error\"");
    // Equal neighbours are allowed, since two polls may see the same size; only a shrinking one is
    // wrong.
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_LE(sizes[i - 1], sizes[i]);
    // Job 2 fails after half the duration, 200 ms, so it is over by the time job 1 has finished.
    EXPECT_EQ(c.Ask("STATUS 2"), "STATUS 2 \"fail.bin\" 50% 500 finished \"404 Not Found\"");

    EXPECT_EQ(c.Ask("REGET 1"), "REGET 1 reget \"no error\"");
    // Only the state is compared, because size and percentage depend on how much time has passed
    // since the restart.
    const std::string again = c.Ask("STATUS 1").value_or("");
    EXPECT_NE(again.find(" downloading \"no error\""), std::string::npos) << again;
}

TEST_F(Sim, TwoClientsAtOnceShareTheJobs) {
    Start({});
    CTestClient a, b;
    Login(a, "anna");
    Login(b, "bert");
    // Both send before either reads: each gets its own reply.
    ASSERT_TRUE(a.SendMessage("GET \"http://h/1\" 6 305 \"\""));
    ASSERT_TRUE(b.SendMessage("GET \"http://h/2\" 6 305 \"\""));
    const std::string ra = a.ReadReply().value_or(""), rb = b.ReadReply().value_or("");
    // Job numbers are shared by all clients and given in the order the server handles the
    // commands, which is open here. Both outcomes are right, but not the same number twice.
    EXPECT_TRUE(
        (ra == "GET 1 downloading \"no error\"" && rb == "GET 2 downloading \"no error\"") ||
        (ra == "GET 2 downloading \"no error\"" && rb == "GET 1 downloading \"no error\""))
        << ra << " / " << rb;
    EXPECT_EQ(a.Ask("USERS"), "USERS anna bert");
    EXPECT_EQ(b.Ask("VAR"), "VAR 2 0 0 2");
    EXPECT_EQ(b.Ask("BYE"), "BYE");
    bool closed = false;
    // Waiting for the close makes sure that the server is done with bert before USERS is asked
    // again.
    b.ReadToClose(closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(a.Ask("USERS"), "USERS anna");

    // Many at once, all served.
    std::vector<std::unique_ptr<CTestClient>> many;
    // All 60 connect and send before the first reply is read, so the server has to keep them open
    // side by side.
    for (int i = 0; i < 60; ++i) {
        many.push_back(std::make_unique<CTestClient>());
        ASSERT_TRUE(many.back()->Connect(sim.ServerPort()));
        ASSERT_TRUE(many.back()->SendMessage("LOGIN u" + std::to_string(i) + " x"));
    }
    for (auto& c : many) EXPECT_EQ(c->ReadReply(), "LOGIN OK");
    for (auto& c : many) EXPECT_EQ(c->Ask("VERSION"), "VERSION Kavex-Server 2.0");
}

TEST_F(Sim, ProxyAnswersTheEnvelopeAndRefusesAWrongPassword) {
    // Setting a user turns on the login check, for the server port and the proxy alike.
    Start({"--user", "anna", "--password", "geheim"});
    bool closed = false;
    const std::string ok =
        ThroughProxy(sim.ProxyPort(),
                     ProxyEnvelope("anna", "geheim", "GET \"http://h/x.zip\" 6 305 \"\""), closed);
    EXPECT_TRUE(closed);
    // rfind with position 0 can match only at the start, so this is a "starts with" test, here and
    // below.
    EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << ok;
    EXPECT_EQ(AnswerOf(ok), "GET 1 downloading \"no error\"");
    EXPECT_EQ(ok.substr(ok.size() - 4), "\r\n\r\n");

    // The proxy runs its commands against the server's jobs.
    CTestClient c;
    Login(c, "anna", "geheim");
    // The job came in through the proxy and is found on the server port. The comparison stops
    // after the name, as the progress depends on time.
    EXPECT_EQ(c.Ask("STATUS 1").value_or("").rfind("STATUS 1 \"x.zip\" ", 0), 0u);

    struct Case {
        std::string user, password;
        const char* status;
    } refused[] = {{"anna", "falsch", "HTTP/1.1 403 "},
                   {"", "", "HTTP/1.1 403 "},
                   {"Anna", "geheim", "HTTP/1.1 403 "}};
    // A refusal carries its reason twice: in the HTTP status and in the answer header, where the
    // client looks for replies.
    for (const Case& r : refused) {
        const std::string response =
            ThroughProxy(sim.ProxyPort(), ProxyEnvelope(r.user, r.password, "VAR"), closed);
        EXPECT_TRUE(closed);
        EXPECT_EQ(response.rfind(r.status, 0), 0u) << response;
        EXPECT_EQ(AnswerOf(response), "ERROR \"wrong user or password\"");
    }
    const std::string bad = ThroughProxy(sim.ProxyPort(), "GARBAGE\r\n\r\n", closed);
    EXPECT_EQ(bad.rfind("HTTP/1.1 405 ", 0), 0u) << bad;
    EXPECT_EQ(AnswerOf(bad).rfind("ERROR ", 0), 0u);

    // A wrong LOGIN on the server port gets no "LOGIN OK" and no service.
    CTestClient wrong;
    // Connects by hand because Login would insist on "LOGIN OK".
    ASSERT_TRUE(wrong.Connect(sim.ServerPort()));
    EXPECT_EQ(wrong.Ask("LOGIN anna falsch"), "LOGIN FAILED");
    EXPECT_EQ(wrong.Ask("VERSION").value_or("").rfind("ERROR ", 0), 0u);
}

TEST_F(Sim, SurvivesGarbageOverlongCommandsAndAbruptCloses) {
    Start({});
    CTestClient c;
    Login(c);
    // Bytes that are no command at all, then an endless one: each answered with an error.
    std::string junk;
    // Starts at 1 because a zero byte would end the command and turn one expected error into
    // several.
    for (int i = 1; i < 256; ++i) junk += static_cast<char>(i);
    EXPECT_EQ(c.Ask(junk), "ERROR \"unknown command\"");
    // No zero byte is sent, so the error must come while the command is still unfinished; waiting
    // for its end would mean buffering without limit.
    ASSERT_TRUE(c.Send(std::string(200000, 'A')));
    EXPECT_EQ(c.ReadReply(), "ERROR \"command too long\"");
    // The remainder up to the zero byte has to be dropped silently. A second error for it would be
    // read as the answer to VERSION.
    ASSERT_TRUE(c.Send(std::string(1000, 'B') + std::string(1, '\0')));  // the rest of it
    EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");

    // Clients that vanish mid-command, mid-envelope or with replies pending.
    for (int i = 0; i < 20; ++i) {
        CTestClient gone;
        ASSERT_TRUE(gone.Connect(i % 2 ? sim.ServerPort() : sim.ProxyPort()));
        // Odd rounds leave the server a whole LOGIN and half a GET; even rounds leave the proxy a
        // header cut off in the middle.
        gone.Send(i % 2 ? std::string("LOGIN a b") + std::string(1, '\0') + "GET \"http://h"
                        : "HEAD http://h:1 HTTP/1.1\r\nKavex CMD: VA");
        gone.Abort();
    }
    // A peer that ends its side after its commands still gets every reply, then the close.
    CTestClient halfClosed;
    ASSERT_TRUE(halfClosed.Connect(sim.ServerPort()));
    ASSERT_TRUE(halfClosed.Send(std::string("LOGIN a b") + '\0' + "VERSION" + '\0'));
    halfClosed.ShutdownWrite();
    bool closed = false;
    EXPECT_EQ(halfClosed.ReadToClose(closed),
              std::string("LOGIN OK") + '\0' + "VERSION Kavex-Server 2.0" + '\0');
    EXPECT_TRUE(closed);

    // The client connected before all of this must still be served, as must a new one.
    EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");
    CTestClient fresh;
    Login(fresh);
    EXPECT_TRUE(sim.Stop());
}

TEST_F(Sim, VerboseLinesNeverShowThePassword) {
    // mkstemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/kavex-sim-verbose-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    Start({"--verbose"}, path);
    CTestClient c;
    Login(c, "anna", "Sehr-Geheim 42");
    // Sent once more as a plain command, so that a repeated login is logged too.
    EXPECT_EQ(c.Ask("LOGIN anna Sehr-Geheim 42"), "LOGIN OK");
    EXPECT_EQ(c.Ask("VERSION\nforged line"), "ERROR \"unknown command\"");
    bool closed = false;
    // Here the password appears both in the envelope's own header and inside the command; neither
    // may reach the log.
    ThroughProxy(sim.ProxyPort(),
                 ProxyEnvelope("anna", "Sehr-Geheim 42", "LOGIN anna Sehr-Geheim 42"), closed);
    ThroughProxy(sim.ProxyPort(), ProxyEnvelope("anna", "Sehr-Geheim 42", "VAR"), closed);
    // The process has to end before the file is read, so that its last lines are in it.
    EXPECT_TRUE(sim.Stop());

    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    unlink(path);
    const std::string log = all.str();
    EXPECT_EQ(log.find("Geheim"), std::string::npos) << log;
    // Proves that logins were logged at all; an empty log would pass the check above.
    EXPECT_NE(log.find("LOGIN anna ***"), std::string::npos) << log;
    // VAR went only through the proxy, so this line shows that proxied commands are logged with
    // their replies.
    EXPECT_NE(log.find("VAR -> VAR "), std::string::npos) << log;
    EXPECT_EQ(log.find("\nforged line"), std::string::npos) << log;  // one request, one line
}

// Each fault switch, seen from a peer that reads as the client does.
TEST_F(Sim, FaultSwitches) {
    {
        Start({"--pieces", "3", "--piece-delay", "60"});
        CTestClient c;
        Login(c);
        EXPECT_GT(c.LastReads(), 1);  // "LOGIN OK" came in pieces
        EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");
        sim.Stop();
    }
    {
        Start({"--two-in-one"});
        CTestClient c;
        Login(c);
        EXPECT_EQ(c.ReadReply(), "LOGIN OK");  // the copy, sent in the same write
        Start({"--second-reply", "VAR 9 9 9 9"});
        Login(c);
        // The configured text takes the place of the copy and follows the real reply.
        EXPECT_EQ(c.ReadReply(), "VAR 9 9 9 9");
        sim.Stop();
    }
    {
        Start({"--delay", "50"});
        CTestClient c;
        Login(c);
        ASSERT_TRUE(c.SendMessage("VERSION"));
        ASSERT_TRUE(c.SendMessage("USERS"));
        EXPECT_EQ(c.ReadReply(), "VERSION Kavex-Server 2.0");  // delayed replies keep their order
        EXPECT_EQ(c.ReadReply(), "USERS anna");
        sim.Stop();
    }
    {
        // The count includes the login's reply: "LOGIN OK" is the first and VERSION the second, so
        // USERS gets no answer before the close.
        Start({"--close-after", "2"});
        CTestClient c;
        Login(c);
        ASSERT_TRUE(c.SendMessage("VERSION"));
        ASSERT_TRUE(c.SendMessage("USERS"));
        bool closed = false;
        EXPECT_EQ(c.ReadToClose(closed), std::string("VERSION Kavex-Server 2.0") + '\0');
        EXPECT_TRUE(closed);
        sim.Stop();
    }
    {
        Start({"--garbage", "status"});
        CTestClient c;
        Login(c);
        const std::string garbage = c.Ask("STATUS 1").value_or("");
        EXPECT_EQ(garbage.size(), 48u);
        EXPECT_EQ(static_cast<unsigned char>(garbage[0]), 0xFEu);
        // Only STATUS is spoiled; the connection stays in step and other commands get their normal
        // replies.
        EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");
        bool closed = false;
        const std::string proxied =
            ThroughProxy(sim.ProxyPort(), ProxyEnvelope("", "", "VAR"), closed);
        EXPECT_EQ(AnswerOf(proxied), "VAR 0 0 0 2");  // anna, and the proxy's empty user
        sim.Stop();
    }
    {
        Start({"--no-answer", "users"});
        CTestClient c;
        Login(c);
        ASSERT_TRUE(c.SendMessage("USERS"));
        // nullopt after 300 ms means that no reply came. The VERSION after it shows that the
        // connection is still open and that no late USERS reply is waiting.
        EXPECT_EQ(c.ReadReply(300), std::nullopt);
        EXPECT_EQ(c.Ask("VERSION"), "VERSION Kavex-Server 2.0");
        CTestClient p;
        ASSERT_TRUE(p.Connect(sim.ProxyPort()));
        ASSERT_TRUE(p.Send(ProxyEnvelope("", "", "USERS")));
        bool closed = false;
        EXPECT_EQ(p.ReadToClose(closed, 300), "");
        EXPECT_FALSE(closed);  // the proxy holds the connection and never answers
        sim.Stop();
    }
}

TEST_F(Sim, WalkLeavesTheLowerPortsClosed) {
    Start({"--walk", "3", "--proxy-port", "off"});
    const int port = sim.ServerPort();
    // With a walk of 3 the server sits three ports above the lowest one, so a client trying
    // upwards must be refused three times before it gets through.
    for (int p = port - 3; p < port; ++p) {
        CTestClient refused;
        EXPECT_FALSE(refused.Connect(p)) << p;
    }
    CTestClient c;
    Login(c);
}

}  // namespace
