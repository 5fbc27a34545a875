// The direct connection in TLS: every port of the walk in TLS, the certificate decided by the
// trusted fingerprint or the system's checks and otherwise by the user, nothing sent before
// that word, and the messages for servers that speak another language than the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/TlsText.h"
#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

// Sixty-four characters, the length of a SHA-256 digest written in hex. The capitals matter: the
// table also tries the same digest in small letters, and that must still count as a match.
const std::string kSha(64, 'A');
const std::string kOtherSha(64, 'B');

// Builds what the fake socket hands over as the server's certificate. The subject, issuer and
// dates are fixed because the question text is checked against them. An empty problem list stands
// for a certificate that the system's checks found nothing against.
CPeerCertificate Certificate(const std::string& sha,
                             std::vector<ECertificateProblem> problems = {}) {
    CPeerCertificate c;
    c.m_strSubject = "CN=kavex.test";
    c.m_strIssuer = "CN=kavex.test";
    c.m_strValidFrom = "01.05.2025 10:00 UTC";
    c.m_strValidUntil = "31.05.2025 10:00 UTC";
    c.m_strSha256 = sha;
    c.m_vProblems = std::move(problems);
    return c;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Fixture for attempts that go as far as the certificate. A test calls HandshakeWith, settles the
// question if there is one, then calls SessionStands. The ASSERT macros in these helpers return
// from the helper, not from the calling test, so a test can run on after a failed helper.
class TlsTest : public ConnectionFixture {
protected:
    void SetUp() override {
        ConnectionFixture::SetUp();
        // Just the first port is entered, yet the walk test below expects TLS on the later ports
        // too. The entry has to stand before OpenConnection is called.
        host.tls.insert("127.0.0.1:5560");
    }
    // The attempt begun and the TCP connection and handshake done on the first port.
    void HandshakeWith(const CPeerCertificate& certificate) {
        ASSERT_TRUE(conn.OpenConnection());
        // Checks that the attempt asked for TLS before a certificate is presented.
        ASSERT_TRUE(factory.Last().connects.back().tls);
        ASSERT_TRUE(factory.Certificate(certificate));
    }
    // The socket's event after AcceptCertificate: the session stands.
    void SessionStands() {
        // The acceptance must come before the connected event, since that event is what lets the
        // LOGIN out.
        ASSERT_TRUE(factory.Last().certificateAccepted);
        ASSERT_TRUE(factory.Connected());
    }
};

// Which certificates pass without a word, and which are put to the user with which title.
struct DecisionCase {
    // Becomes the end of the generated test name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    std::vector<ECertificateProblem> problems;
    std::string trusted;  // fingerprint trusted before for 127.0.0.1:5560
    // Whether a question is expected. Where it is false, the title below is not compared.
    bool asked;
    const char* title;
};

// TlsTest is not parameterised itself, so the parameter interface is mixed in here and the plain
// TEST_F tests can go on using TlsTest.
class CertificateDecision : public TlsTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(CertificateDecision, PassesOnlyOnTheStoreOrTheUsersWord) {
    const DecisionCase& c = GetParam();
    // The guard keeps operator[] from creating an entry in the cases that have no earlier trust.
    if (!c.trusted.empty()) host.trusted["127.0.0.1:5560"] = c.trusted;
    HandshakeWith(Certificate(kSha, c.problems));
    // Accepting and asking exclude each other: either the certificate was accepted during the
    // handshake event, or one question is waiting and the socket has no acceptance yet.
    EXPECT_EQ(factory.Last().certificateAccepted, !c.asked);
    // An ASSERT, because questions[0] is read further down.
    ASSERT_EQ(host.questions.size(), c.asked ? 1u : 0u);
    EXPECT_TRUE(Sent().empty()) << "nothing goes out before the certificate is accepted";
    if (c.asked) {
        EXPECT_EQ(host.questions[0].m_strTitle, c.title);
        EXPECT_TRUE(conn.AwaitsCertificateAnswer());
        EXPECT_TRUE(conn.IsOpen()) << "the button cancels the attempt";
    }
}

// A stored fingerprint outweighs the problem list in both directions: SelfSigned passes with kSha
// stored, while an empty list is still questioned with kOtherSha stored. The umlauts are written
// as single bytes, \xFC and \xE4, so the comparison is byte for byte.
INSTANTIATE_TEST_SUITE_P(
    Certificates, CertificateDecision,
    ::testing::Values(
        DecisionCase{"ChecksOut", {}, "", false, ""},
        DecisionCase{"SelfSigned",
                     {ECertificateProblem::SelfSigned},
                     "",
                     true,
                     "Zertifikat nicht vertrauensw\xFCrdig"},
        DecisionCase{"ForAnotherName",
                     {ECertificateProblem::NameMismatch},
                     "",
                     true,
                     "Zertifikat nicht vertrauensw\xFCrdig"},
        DecisionCase{"TrustedBefore", {ECertificateProblem::SelfSigned}, kSha, false, ""},
        DecisionCase{"TrustedBeforeInSmallLetters",
                     {ECertificateProblem::SelfSigned},
                     std::string(64, 'a'),
                     false,
                     ""},
        DecisionCase{"ChangedSinceTrusted",
                     {ECertificateProblem::SelfSigned},
                     kOtherSha,
                     true,
                     "Warnung: Zertifikat ge\xE4ndert"},
        // Once the user has trusted one, only that one passes, even where the store vouches.
        DecisionCase{"ChangedToOneTheStoreVouchesFor",
                     {},
                     kOtherSha,
                     true,
                     "Warnung: Zertifikat ge\xE4ndert"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TlsTest, TrustingKeepsTheCertificateAndTheLoginGoesOutInsideTheSession) {
    HandshakeWith(Certificate(kSha, {ECertificateProblem::SelfSigned}));
    ASSERT_EQ(host.questions.size(), 1u);
    // A copy, so the id and text stay usable whatever later happens to the host's list.
    const CCertificateQuestion q = host.questions[0];
    EXPECT_TRUE(Has(q.m_strText, "Das Zertifikat des Servers 127.0.0.1:5560 l\xE4sst sich nicht"));
    EXPECT_TRUE(Has(q.m_strText, "- Es ist selbst signiert"));
    EXPECT_TRUE(Has(q.m_strText, "Ausgestellt f\xFCr: CN=kavex.test\r\n"));
    EXPECT_TRUE(Has(q.m_strText, "G\xFCltig von 01.05.2025 10:00 UTC bis 31.05.2025 10:00 UTC"));
    EXPECT_TRUE(Has(q.m_strText, TlsText::Fingerprint(kSha)));

    // The answer is matched to its question by id. A yes both stores the fingerprint under host
    // and port and accepts the certificate on the waiting socket.
    conn.CertificateAnswered(q.m_uId, true);
    EXPECT_EQ(host.trusted["127.0.0.1:5560"], kSha);
    SessionStands();
    EXPECT_EQ(Sent(), std::vector<std::string>{"LOGIN u p\0"s});
    // The s suffix keeps the zero byte that ends a reply; a plain literal converted to a string
    // would lose it.
    ASSERT_TRUE(factory.Receive("LOGIN OK\0"s));
    EXPECT_TRUE(conn.IsLoggedIn());
    // A late second answer to the same question changes nothing.
    conn.CertificateAnswered(q.m_uId, false);
    EXPECT_TRUE(conn.IsLoggedIn());
}

TEST_F(TlsTest, NoEndsTheAttemptWithNothingSentOrKept) {
    host.trusted["127.0.0.1:5560"] = kOtherSha;
    // The problem list is empty here, so the question comes solely from the fingerprint differing
    // from the stored one.
    HandshakeWith(Certificate(kSha));
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(Has(host.questions[0].m_strText,
                    "WARNUNG: Der Server 127.0.0.1:5560 zeigt ein "
                    "anderes Zertifikat"));
    // The text has to show the old fingerprint, so that the user can compare the two.
    EXPECT_TRUE(Has(host.questions[0].m_strText, TlsText::Fingerprint(kOtherSha)));
    conn.CertificateAnswered(host.questions[0].m_uId, false);
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(host.trusted["127.0.0.1:5560"], kOtherSha) << "the old one stays trusted";
    EXPECT_EQ(host.status, std::vector<int>{0});
    // The user's own no is not reported as an error: the status goes to 0 and no message box
    // appears.
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(conn.IsOpen());
}

TEST_F(TlsTest, AnAnswerAfterTheAttemptEndedIsIgnored) {
    HandshakeWith(Certificate(kSha, {ECertificateProblem::Expired}));
    ASSERT_EQ(host.questions.size(), 1u);
    conn.OnClose(10);  // the user cancelled meanwhile
    EXPECT_FALSE(conn.IsOpen());
    // A yes to a question whose attempt is over must neither store trust nor open a second socket.
    conn.CertificateAnswered(host.questions[0].m_uId, true);
    EXPECT_TRUE(host.trusted.empty());
    EXPECT_EQ(factory.sockets.size(), 1u);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TlsTest, AServerThatClosedWhileTheUserDecidedIsAskedAgainWithANewAttempt) {
    HandshakeWith(Certificate(kSha, {ECertificateProblem::SelfSigned}));
    // With a question pending, the peer's close is held back: no error box, and the attempt counts
    // as open until the answer comes.
    ASSERT_TRUE(factory.PeerClose());
    EXPECT_TRUE(conn.IsOpen()) << "the question is still open";
    EXPECT_TRUE(host.boxes.empty());
    conn.CertificateAnswered(host.questions[0].m_uId, true);
    EXPECT_EQ(host.trusted["127.0.0.1:5560"], kSha);
    // A new attempt, which the certificate now passes without a question.
    ASSERT_EQ(factory.sockets.size(), 2u);
    ASSERT_TRUE(factory.Certificate(Certificate(kSha, {ECertificateProblem::SelfSigned})));
    // Still the one question from before. The fingerprint was stored before the new attempt met
    // the certificate, so it matched.
    EXPECT_EQ(host.questions.size(), 1u);
    SessionStands();
    EXPECT_EQ(Sent(), std::vector<std::string>{"LOGIN u p\0"s});

    // Had the user said no, the attempt would simply end.
    conn.Close();
    // Without clearing the trust, the next handshake would pass silently and there would be no
    // question to refuse. Clearing the status list lets the check below see this attempt alone.
    host.trusted.clear();
    host.status.clear();
    HandshakeWith(Certificate(kSha, {ECertificateProblem::SelfSigned}));
    ASSERT_TRUE(factory.PeerClose());
    // back(), because the first question of this test is still in the list.
    conn.CertificateAnswered(host.questions.back().m_uId, false);
    EXPECT_EQ(host.status, std::vector<int>{0});
    // Two sockets from the first half and one from this attempt, so a no starts no further one.
    EXPECT_EQ(factory.sockets.size(), 3u);
    EXPECT_FALSE(conn.IsOpen());
}

TEST_F(TlsTest, TheWalkUsesTlsOnEveryPortAndTheCertificateIsKeptForThePortReached) {
    ASSERT_TRUE(conn.OpenConnection());
    // Three refusals use up 5560, 5561 and 5562, which puts the handshake on 5563.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(factory.Refuse(111));
    ASSERT_TRUE(factory.Certificate(Certificate(kSha, {ECertificateProblem::SelfSigned})));
    // The walk reuses one socket, whose connects list holds the attempts on the ports so far.
    for (const auto& c : factory.Last().connects) EXPECT_TRUE(c.tls) << c.port;
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_TRUE(Has(host.questions[0].m_strText, "127.0.0.1:5563"));
    conn.CertificateAnswered(host.questions[0].m_uId, true);
    // Compares the whole map, so trust stored for 5560, the port the walk began with, would fail
    // the test.
    EXPECT_EQ(host.trusted, (std::map<std::string, std::string>{{"127.0.0.1:5563", kSha}}));
    SessionStands();
    EXPECT_EQ(Sent(), std::vector<std::string>{"LOGIN u p\0"s});
}

// How each way a TLS walk can fail is told: a TLS failure on a port that took the connection
// says more than the refusals of the ports after it.
struct FailureCase {
    const char* name;
    int error;  // on the first port; the other nine refuse
    const char* begins;
};

class TlsWalkFailure : public TlsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TlsWalkFailure, SaysWhatFailedOnWhichPort) {
    ASSERT_TRUE(conn.OpenConnection());
    // Set for all the cases, though just HandshakeRefused expects it in its message.
    factory.Last().tlsFailureText = "sslv3 alert handshake failure";
    ASSERT_TRUE(factory.Refuse(GetParam().error));
    // One failure and nine refusals make ten ports. The single box must still name the first
    // port's failure, not the refusals that came last.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(factory.Refuse(111));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    // rfind with position 0 can match just at the start, so this is a "begins with" test that
    // leaves the rest of the message free.
    EXPECT_EQ(host.boxes[0].text.rfind(GetParam().begins, 0), 0u) << host.boxes[0].text;
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_TRUE(Sent().empty());
}

// "Zeit\xFC" is split from "berschreitung" because b and e are hex digits and would be read as
// part of the escape. OnlyRefusals is the counterpart: with no TLS failure on the way, the plain
// message with the code appears.
INSTANTIATE_TEST_SUITE_P(
    Failures, TlsWalkFailure,
    ::testing::Values(
        FailureCase{"PlainServer", kErrorTlsNotTls,
                    "Es konnte keine verschl\xFCsselte Verbindung (TLS) hergestellt werden: Der "
                    "Server 127.0.0.1 antwortet an Port 5560 unverschl\xFCsselt.\r\n"},
        FailureCase{"ClosedInTheHandshake", kErrorTlsClosed,
                    "Es konnte keine verschl\xFCsselte Verbindung (TLS) hergestellt werden: Der "
                    "Server 127.0.0.1 hat die Verbindung an Port 5560 w\xE4hrend des "
                    "TLS-Aufbaus beendet.\r\n"},
        FailureCase{"SilentInTheHandshake", kErrorTlsTimeout,
                    "Zeit\xFC"
                    "berschreitung: Der Server 127.0.0.1 hat die Verbindung an Port 5560 "
                    "angenommen, den TLS-Aufbau aber nicht rechtzeitig beantwortet.\r\n"},
        FailureCase{"HandshakeRefused", kErrorTlsFailed,
                    "Es konnte keine verschl\xFCsselte Verbindung (TLS) zum Server 127.0.0.1 an "
                    "Port 5560 hergestellt werden.\r\nGrund: sslv3 alert handshake failure\r\n"},
        FailureCase{"OnlyRefusals", 111,
                    "Es konnte keine Verbindung hergestellt werden [Code: 111]\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// In plain, a server whose first bytes are a TLS record (an alert in answer to the LOGIN)
// speaks TLS: said as such, not taken for a refused login.
using PlainTest = ConnectionFixture;

// Runs on the base fixture, which leaves out the TLS entry that TlsTest adds.
TEST_F(PlainTest, ATlsServerIsNamedAndNotTakenForAWrongPassword) {
    ASSERT_TRUE(conn.OpenConnection());
    EXPECT_FALSE(factory.Last().connects.back().tls);
    // One refusal moves the walk to 5561, so the message has to name the port reached, not the
    // first one.
    ASSERT_TRUE(factory.Refuse(111));
    ASSERT_TRUE(factory.Connected());
    // The s suffix is needed because the record contains a zero byte; as a plain literal it would
    // end after three bytes.
    ASSERT_TRUE(factory.Receive("\x15\x03\x01\x00\x02\x02\x46"s));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "Der Server 127.0.0.1 antwortet an Port 5561 verschl\xFCsselt (TLS), die Verbindung "
              "ist aber unverschl\xFCsselt.\r\nSchalten Sie Optionen > Server \x84Verschl\xFCsselt "
              "(TLS)\x93 ein und verbinden Sie erneut. (Die Anmeldung ist dabei unverschl\xFCsselt "
              "gesendet worden.)");
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_FALSE(conn.IsOpen());
    // The record's bytes must not be echoed as if they were a reply.
    EXPECT_TRUE(host.incoming.empty());
}

}  // namespace
