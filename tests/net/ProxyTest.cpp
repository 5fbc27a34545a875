// Proxy mode: the HEAD envelope byte for byte, one proxy connection per request, the answer
// taken from "Kavex Answer:", and requests that can get no answer.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

using namespace std::string_literals;

namespace {

class ProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        conn.SetMainDialog(&host);
        host.data.m_bProxy = 1;
    }
    // Builds the expected request independently of the client. The closing NUL is added as a char,
    // because adding the literal "\0" to a std::string would add nothing: a C string ends at its
    // first NUL.
    static std::string Envelope(const std::string& command, const std::string& user = "",
                                const std::string& password = "") {
        return "HEAD http://127.0.0.1:5560 HTTP/1.1\r\nUser-Agent: Kavex Client\r\n"
               "Host: 127.0.0.1:5560\r\nConnection: Keep-Alive\r\nKavex USER: " +
               user + "\r\nKavex PASS: " + password + "\r\nKavex CMD: " + command + "\r\n\r\n\x12" +
               '\0';
    }
    // The trailing "\r\n\r\n" ends the answer line and adds the blank line that completes a
    // response. With an empty answerLine the response is still complete but carries no label,
    // which the client takes as an empty answer.
    static std::string Response(const std::string& answerLine) {
        return "HTTP/1.1 200 OK\r\nServer: proxy\r\n" + answerLine + "\r\n\r\n";
    }
    // Connects the proxy connection made last, answers it and lets the proxy close it.
    void Answer(const std::string& answerLine) {
        // The order matters: the envelope is sent on the connect, and only then is there a request
        // to answer. A failed ASSERT here leaves just this helper, so the calling test runs on
        // with its own checks.
        ASSERT_TRUE(factory.Connected());
        ASSERT_TRUE(factory.Receive(Response(answerLine)));
        factory.PeerClose();
    }

    FakeSocketFactory factory;
    FakeClock clock;
    FakeHost host;
    CServerConnection conn{factory, clock};
};

// In proxy mode OpenConnection succeeds without making a socket; the connection is made by the
// command itself. The size adds up as 37 + 26 + 22 + 24 bytes for the request line and three
// standard headers, then 14 each for the empty user, the empty password and "VAR", which is 151,
// and 6 for the end.
TEST_F(ProxyTest, EnvelopeForVarIs157Bytes) {
    EXPECT_TRUE(conn.OpenConnection());
    EXPECT_TRUE(factory.sockets.empty());

    conn.SendCommand(0, "VAR");
    ASSERT_EQ(factory.sockets.size(), 1u);
    ASSERT_EQ(factory.Last().connects.size(), 1u);
    EXPECT_EQ(factory.Last().connects[0].host, "127.0.0.1");
    EXPECT_EQ(factory.Last().connects[0].port, 8080);
    ASSERT_TRUE(factory.Connected());
    ASSERT_EQ(factory.Last().sent.size(), 1u);
    const std::string& sent = factory.Last().sent[0];
    EXPECT_EQ(sent, Envelope("VAR"));
    EXPECT_EQ(sent.size(), 157u);
    // The s suffix keeps the NUL in the expected text; as a plain literal it would end before it
    // and the comparison would fail.
    EXPECT_EQ(sent.substr(151), "\r\n\r\n\x12\0"s);
}

TEST_F(ProxyTest, CommandWithSpacesAndQuotesStandsUnchanged) {
    host.data.m_strUser = "anna";
    host.data.m_strPassword = "pw pw";
    conn.SendCommand(0, "LGET \"http://x/y z\" 3");
    factory.Connected();
    EXPECT_EQ(factory.Last().sent[0], Envelope("LGET \"http://x/y z\" 3", "anna", "pw pw"));
}

// response is a std::string and not a const char* because one case holds a NUL inside its data,
// where a C string would be cut.
struct AnswerCase {
    const char* name;
    std::string response;
    std::string answer;
};

// ProxyTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the fixture ambiguous.
class ProxyAnswerTable : public ProxyTest, public ::testing::WithParamInterface<AnswerCase> {};

// The proxy never closes here, so the answer has to be complete by its own end mark. Only the
// first box is checked, because a second one for the command's own result may follow the INFO box.
TEST_P(ProxyAnswerTable, UnwrapsTheAnswerHeader) {
    conn.SendCommand(0, "VERSION");
    factory.Connected();
    factory.Receive(GetParam().response);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].title, "INFO");
    EXPECT_EQ(host.boxes[0].text, GetParam().answer);
    EXPECT_EQ(host.incoming, std::vector<std::string>{GetParam().answer});
    EXPECT_FALSE(conn.m_bBusy);
}

// The label is matched with its exact letter case, and blanks and tabs after the colon are
// dropped. A finished response without the label still counts as an answer: the INFO box and
// incoming get an empty text, and the request ends.
INSTANTIATE_TEST_SUITE_P(
    Responses, ProxyAnswerTable,
    ::testing::Values(
        AnswerCase{"OneBlank", "HTTP/1.1 200 OK\r\nKavex Answer: VER x 2.0\r\n\r\n", "VER x 2.0"},
        AnswerCase{"NoBlank", "HTTP/1.1 200 OK\r\nKavex Answer:VER x 2.0\r\n\r\n", "VER x 2.0"},
        AnswerCase{"BlanksAndTab", "HTTP/1.1 200 OK\r\nKavex Answer: \t VER x 2.0\r\n\r\n",
                   "VER x 2.0"},
        // complete at its NUL, also without the blank line
        AnswerCase{"EndedByNul", "HTTP/1.1 200 OK\r\nKavex Answer: SYSINFO\r\n\0"s, "SYSINFO"},
        AnswerCase{"NoLabel", "HTTP/1.1 200 OK\r\nServer: p\r\n\r\n", ""},
        AnswerCase{"LabelInSmallLetters", "HTTP/1.1 200 OK\r\nkavex answer: VAR 1\r\n\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyTest, AnswerSplitOverReadsAndCompletedByTheClose) {
    conn.SendCommand(0, "USERS");
    factory.Connected();
    const std::string response = "HTTP/1.1 200 OK\r\nKavex Answer: USERS a b\r\n";
    // One byte per read means that the label and the line break each arrive in pieces. The single
    // line break at the end does not complete the response, so nothing is delivered until the
    // close.
    for (char c : response) factory.Receive(std::string(1, c));
    EXPECT_TRUE(host.incoming.empty());
    factory.PeerClose();
    EXPECT_EQ(host.incoming, std::vector<std::string>{"USERS a b"});
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].title, "Users");
    EXPECT_EQ(host.status, std::vector<int>{0});
}

// The four bytes of "\r\n\r\n" are spread over three reads as 1, 2 and 1, so the end can be found
// only by looking across reads, not inside the newest one.
TEST_F(ProxyTest, BlankLineSplitOverReadsCompletesTheAnswer) {
    conn.SendCommand(0, "VERSION");
    factory.Connected();
    factory.Receive("HTTP/1.1 200 OK\r\nKavex Answer: VER x 3\r");
    factory.Receive("\n\r");
    EXPECT_TRUE(host.incoming.empty());
    factory.Receive("\n");
    EXPECT_EQ(host.incoming, std::vector<std::string>{"VER x 3"});
}

// The extra NUL and the text "VAR 1 2 3 4" come in the same read as the answer. A direct
// connection splits its stream at NULs and would see further replies there; a proxy connection
// gives one answer and drops the rest.
TEST_F(ProxyTest, BytesAfterTheAnswerAreNotASecondReply) {
    conn.SendCommand(0, "VAR");
    factory.Connected();
    factory.Receive(Response("Kavex Answer: SYSINFO") + '\0' + "VAR 1 2 3 4\0"s);
    factory.PeerClose();
    EXPECT_EQ(host.incoming, std::vector<std::string>{"SYSINFO"});
}

TEST_F(ProxyTest, EachBatchRequestTakesItsOwnConnection) {
    host.AddLink("http://a/1");
    host.AddLink("http://a/2", "finished", 5);
    host.AddLink("http://a/3");
    // Right after start there is nothing to poll.
    conn.SendCommand(3, "");
    EXPECT_TRUE(factory.sockets.empty());

    conn.SendCommand(1, "");
    ASSERT_EQ(factory.sockets.size(), 1u);
    ASSERT_TRUE(factory.Connected());
    EXPECT_EQ(factory.Last().sent[0], Envelope("GET \"http://a/1\" 6 305 \"C:\\dl\""));
    // The proxy's close usually comes while the INFO box is open.
    host.onBox = [&] { factory.PeerClose(); };
    // The whole step runs inside this call: the INFO box opens, the hook closes the proxy
    // connection, the link gets its ID and the next request is started. The close must therefore
    // not be taken for the end of the batch. The second link is already "finished" and is skipped,
    // so the new socket belongs to the third.
    factory.Receive(Response("Kavex Answer: GET 21 downloading \"no error\""));
    EXPECT_EQ(host.links[0]->m_iID, 21);
    ASSERT_EQ(factory.sockets.size(), 2u);
    EXPECT_TRUE(factory.sockets[0]->closed);
    Answer("");  // no label: an empty answer ends nothing by itself...
    // ...but it advances no step, so the batch ends instead of locking the client up.
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(factory.sockets.size(), 2u);

    // The first link is past "local" now: the new batch sends only the third.
    conn.SendCommand(1, "");
    ASSERT_EQ(factory.sockets.size(), 3u);
    EXPECT_EQ(factory.Last().connects.size(), 1u);
    Answer("Kavex Answer: GET 23 downloading x");
    // The labelless answer left the third link unsent as far as the client knows, so its GET goes
    // out again on a new connection. The second socket still shows just its one request.
    EXPECT_EQ(factory.sockets[1]->sent.size(), 1u);
    EXPECT_EQ(factory.Last().sent[0], Envelope("GET \"http://a/3\" 6 305 \"C:\\dl\""));
    EXPECT_EQ(host.links[2]->m_iID, 23);
    EXPECT_EQ(conn.m_iActual, 3);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(factory.sockets.size(), 3u);
}

TEST_F(ProxyTest, EarlierConnectionIsReleasedAndItsLateCloseEndsNothing) {
    conn.SendCommand(0, "VAR");
    factory.Connected();
    // Kept in a variable because Last() means the newest socket once the next command has made its
    // own.
    auto first = factory.sockets[0];
    // The proxy keeps the connection open after its answer.
    factory.Receive(Response("Kavex Answer: SYSINFO"));
    conn.SendCommand(0, "VERSION");
    EXPECT_TRUE(first->closed);
    ASSERT_EQ(factory.sockets.size(), 2u);
    // A close of the earlier connection would be a late event: a closed socket reports none,
    // and the new request still runs.
    EXPECT_TRUE(conn.m_bBusy);
    ASSERT_TRUE(factory.Connected());
    EXPECT_EQ(factory.Last().sent[0], Envelope("VERSION"));
}

// The INFO box runs its own loop; a command sent from it goes out on its own connection, and
// each answer acts for its own command.
TEST_F(ProxyTest, CommandSentWhileTheInfoBoxIsOpenGetsItsOwnAnswer) {
    conn.SendCommand(0, "VAR");
    ASSERT_TRUE(factory.Connected());
    host.onBox = [&] {
        factory.PeerClose();
        conn.SendCommand(0, "VERSION");
        ASSERT_EQ(factory.sockets.size(), 2u);
        ASSERT_TRUE(factory.Connected());
        ASSERT_TRUE(factory.Receive(Response("Kavex Answer: VERSION Kavex-Server 2.0")));
    };
    // The hook has to be in place before this call, since the box opens inside it. The VERSION
    // answer arrives in full while the VAR box is still open, yet the expected order puts the Var
    // result first: a nested answer waits until the earlier one has been acted on.
    factory.Receive(Response("Kavex Answer: VAR 1 2 3 4"));
    std::vector<std::string> titles;
    for (const auto& box : host.boxes) titles.push_back(box.title + ": " + box.text);
    EXPECT_EQ(titles,
              (std::vector<std::string>{
                  "INFO: VAR 1 2 3 4", "Var: Downloads: 1\nQueued: 2\nFinished: 3\nUsers online: 4",
                  "INFO: VERSION Kavex-Server 2.0", "Version: Kavex-Server Version: 2.0"}));
    EXPECT_EQ(factory.Last().sent[0], Envelope("VERSION"));
    EXPECT_FALSE(conn.m_bBusy);
}

TEST_F(ProxyTest, UnreachableProxyEndsTheRequestAfterItsMessage) {
    host.AddLink("http://a/1");
    conn.SendCommand(1, "");
    ASSERT_TRUE(factory.Refuse(111));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "Es konnte keine Verbindung zum Proxy hergestellt werden [Code: 111]");
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Error);
    EXPECT_TRUE(factory.Last().sent.empty());
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(factory.Last().connects.size(), 1u);  // one attempt, no port walk

    conn.SendCommand(0, "VAR");
    EXPECT_EQ(factory.sockets.size(), 2u);
    factory.Refuse(110);
    // The literal is split after \xFC because the "b" that follows is a hex digit and would become
    // part of the escape.
    EXPECT_NE(host.boxes.back().text.find("Zeit\xFC"
                                          "berschreitung"),
              std::string::npos);

    // Here making the socket fails, before any connect is tried. The user gets the same message
    // with that error's number, and the request ends just as after a refused connect.
    factory.failCreate = true;
    conn.SendCommand(0, "VAR");
    EXPECT_EQ(host.boxes.back().text,
              "Es konnte keine Verbindung zum Proxy hergestellt werden [Code: 24]");
    EXPECT_FALSE(conn.m_bBusy);
}

// A close without a single byte is an error and puts nothing into incoming, unlike a complete
// response without the label, which is delivered as an empty answer.
TEST_F(ProxyTest, CloseWithoutAnswerEndsTheRequest) {
    conn.SendCommand(0, "VAR");
    factory.Connected();
    factory.PeerClose();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Error);
    EXPECT_NE(host.boxes[0].text.find("ohne Antwort"), std::string::npos);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_TRUE(host.incoming.empty());
}

// The request is cut before the proxy has even accepted the connection. A close asked for by the
// client reports the status but must not show the "ohne Antwort" box that a close by the proxy
// brings.
TEST_F(ProxyTest, DisconnectCutsTheRequestSilently) {
    conn.SendCommand(0, "VAR");
    conn.OnClose(10);
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(conn.m_bBusy);
}

struct LineBreakCase {
    const char* name;
    std::string server;
    std::string user;
    std::string password;
    std::string command;
};

class LineBreakTable : public ProxyTest, public ::testing::WithParamInterface<LineBreakCase> {};

// User, password and command each stand on a header line of the envelope, so a line break in one
// of them would start a new line. The user "a\r\nKavex CMD: BYE" would put a second command ahead
// of the real one. A lone CR or LF is enough to be refused, even at the very end.
TEST_P(LineBreakTable, IsNotSent) {
    host.data.m_strServer = GetParam().server;
    host.data.m_strUser = GetParam().user;
    host.data.m_strPassword = GetParam().password;
    conn.SendCommand(0, GetParam().command);
    EXPECT_TRUE(factory.sockets.empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].text,
              "Benutzername, Passwort oder Befehl enth\xE4"
              "lt einen Zeilenumbruch und kann nicht \xFC"
              "ber den Proxy gesendet werden.\r\nBitte die Eingabe korrigieren.");
    EXPECT_FALSE(conn.m_bBusy);
    // The gate is open again for a command that can go out.
    host.data.m_strServer = "127.0.0.1";
    host.data.m_strUser.clear();
    host.data.m_strPassword.clear();
    conn.SendCommand(0, "VAR");
    EXPECT_EQ(factory.sockets.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LineBreakTable,
    ::testing::Values(LineBreakCase{"User", "127.0.0.1", "a\r\nKavex CMD: BYE", "", "VAR"},
                      LineBreakCase{"Password", "127.0.0.1", "", "p\n", "VAR"},
                      LineBreakCase{"Command", "127.0.0.1", "", "", "VAR\r\nX: y"},
                      LineBreakCase{"CommandEndingInCR", "127.0.0.1", "", "", "VAR\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProxyTest, ProxyPortOutsideTheRangeIsNeverTried) {
    // Cut down to 16 bits, 65536 would turn into port 0 and -1 into 65535, so the range has to be
    // checked on the int. No socket exists to report an error, so the client supplies the code in
    // the message itself.
    for (int port : {0, -1, 65536, INT_MAX}) {
        SCOPED_TRACE(port);
        host.boxes.clear();
        host.data.m_iProxyPort = port;
        conn.SendCommand(0, "VAR");
        EXPECT_TRUE(factory.sockets.empty());
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].text,
                  "Es konnte keine Verbindung zum Proxy hergestellt werden [Code: 10049]");
        EXPECT_FALSE(conn.m_bBusy);
    }
    host.data.m_iProxyPort = 65535;
    conn.SendCommand(0, "VAR");
    ASSERT_EQ(factory.sockets.size(), 1u);
    EXPECT_EQ(factory.Last().connects[0].port, 65535);
}

TEST_F(ProxyTest, FailedSendRightAfterTheConnectKeepsItsErrorNumber) {
    host.AddLink("http://a/1");
    conn.SendCommand(1, "");
    // Set after SendCommand because the socket does not exist earlier, and before Connected
    // because that event sends the envelope. Exactly one box may follow: closing the socket after
    // the failure must not add a message about a missing answer. The link stays "local", so a
    // later batch can send it again.
    factory.Last().failSend = 32;  // EPIPE
    ASSERT_TRUE(factory.Connected());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text,
              "Es konnte keine Verbindung zum Proxy hergestellt werden [Code: 32]");
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(host.links[0]->Status(), "local");
}

// The proxy connection carries one response, and it answers the request whatever it says:
// shown in its INFO box, and a response to a GET that is no GET reply stops the batch.
TEST_F(ProxyTest, ResponseOfAnotherKindStillAnswersTheRequest) {
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    conn.SendCommand(1, "");
    Answer("Kavex Answer: VAR 1 2 3 4");
    EXPECT_EQ(host.incoming, std::vector<std::string>{"VAR 1 2 3 4"});
    // Only the INFO box appears. The text reads like a VAR reply, but the request was a GET, so no
    // Var box follows and the link keeps its state.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "INFO");
    EXPECT_EQ(host.links[0]->Status(), "local");
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(factory.sockets.size(), 1u) << "no request for the second link";
    ASSERT_FALSE(host.activity.empty());
    EXPECT_EQ(host.activity.back().m_eState, CActivityReport::EState::Refused);
    EXPECT_TRUE(host.activity.back().m_bViaProxy);
    // The batch can be started again.
    conn.SendCommand(1, "");
    EXPECT_EQ(factory.sockets.size(), 2u);
    Answer("Kavex Answer: GET 9 downloading x");
    EXPECT_EQ(host.links[0]->m_iID, 9);
}

// The mode is read anew for each command. The first one runs in direct mode without an open
// connection and makes no socket; it must also leave the gate open, or the second could not go out
// through the proxy.
TEST_F(ProxyTest, SwitchingModesTakesEffectAtTheNextCommand) {
    host.data.m_bProxy = 0;
    conn.SendCommand(0, "VAR");
    EXPECT_TRUE(factory.sockets.empty());
    host.data.m_bProxy = 1;
    conn.SendCommand(0, "VAR");
    EXPECT_EQ(factory.sockets.size(), 1u);
}

}  // namespace
