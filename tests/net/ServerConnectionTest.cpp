// The direct connection: port walk and login, closes, the request gate, the reply grammar,
// framing of the byte stream and the two batches.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

// Base of the suites below: the parameter tables and BatchTest all derive from it. GoogleTest
// builds a new fixture object for each test, so its members start afresh and a test may change
// host.data or drop boxes without affecting the next one.
class DirectTest : public ConnectionFixture {
protected:
    std::string LastBoxText() const { return host.boxes.empty() ? "" : host.boxes.back().text; }
};

// The ten bytes are LOGIN (5), two blanks, one letter each for user and password, and the closing
// NUL. The NUL belongs to the request, because it is what ends a request on the wire.
TEST_F(DirectTest, LoginIsTenBytesForOneLetterNameAndPassword) {
    ASSERT_TRUE(conn.OpenConnection());
    EXPECT_EQ(host.connectStarted, 1);
    ASSERT_EQ(factory.Last().connects.size(), 1u);
    EXPECT_EQ(factory.Last().connects[0].host, "127.0.0.1");
    EXPECT_EQ(factory.Last().connects[0].port, 5560);
    EXPECT_EQ(factory.Last().connects[0].timeoutMs, CServerConnection::kConnectTimeoutMs);
    // Starting a connect puts nothing on the wire; the login goes out only once the connect has
    // succeeded.
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(factory.Connected());
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0], "LOGIN u p\0"s);
    EXPECT_EQ(Sent()[0].size(), 10u);
    // Nothing changes before the server answers.
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_TRUE(host.status.empty());
}

// An empty name still keeps both separators, so the password remains the third field. With one
// blank dropped, the p would stand where the user name belongs.
TEST_F(DirectTest, EmptyUserGivesTwoSpaces) {
    host.data.m_strUser.clear();
    conn.OpenConnection();
    factory.Connected();
    EXPECT_EQ(Sent()[0], "LOGIN  p\0"s);
}

// Three refusals and then a success use the ports 5560, 5561, 5562 and 5563. All four connects are
// recorded on one socket object, the refusals show no box, and the login is sent once, to the port
// that answered.
TEST_F(DirectTest, PortWalkReachesServerOnThirdPortAfter) {
    conn.OpenConnection();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(factory.Refuse(111));
    ASSERT_TRUE(factory.Connected());
    const auto& connects = factory.Last().connects;
    ASSERT_EQ(connects.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(connects[i].port, 5560 + i);
    EXPECT_EQ(Sent(), std::vector<std::string>{"LOGIN u p\0"s});
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(DirectTest, NoPortAnsweringGivesOneBoxAfterTheTenthAttempt) {
    conn.OpenConnection();
    for (int i = 0; i < 9; ++i) {
        ASSERT_TRUE(factory.Refuse(111));
        EXPECT_TRUE(host.boxes.empty());
        // Between two ports the connection still counts as connecting, so a caller that polls this
        // sees one long attempt instead of ten short ones.
        EXPECT_TRUE(conn.IsConnecting());
    }
    ASSERT_TRUE(factory.Refuse(111));
    EXPECT_EQ(factory.Last().connects.size(), 10u);
    // The configured port counts as the first of the ten attempts, so the last one is 5560 + 9 =
    // 5569.
    EXPECT_EQ(factory.Last().connects.back().port, 5569);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The code in the box is the one the refusals gave. For 111 the text ends after the line
    // break, while 110 adds a hint, which TimedOutAttemptsSayWhatToCheck checks.
    EXPECT_EQ(host.boxes[0].text, "Es konnte keine Verbindung hergestellt werden [Code: 111]\r\n");
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Error);
    // The button goes back to "Verbinden", and the socket is gone.
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_TRUE(factory.Last().closed);
    // The next press makes a whole new attempt.
    EXPECT_TRUE(conn.OpenConnection());
    EXPECT_EQ(factory.sockets.size(), 2u);
    // A new attempt starts from the configured port again; it does not carry on from 5569, where
    // the last walk ended.
    EXPECT_EQ(factory.Last().connects[0].port, 5560);
}

// Ports outside 1 to 65535 are never tried, and the walk never adds past them: a port the
// settings hold near the int limit cannot overflow.
struct PortCase {
    const char* name;
    int configured;
    // The ports tried, each refused; then the walk gives up with 10049.
    std::vector<int> tried;
};

class PortWalkTable : public DirectTest, public ::testing::WithParamInterface<PortCase> {};

// An empty list of tried ports means that the configured port itself is invalid: OpenConnection
// then returns false and the box is already there when it returns. Otherwise it returns true and
// the box follows the refusal of the last valid port.
TEST_P(PortWalkTable, StopsAtTheLastValidPort) {
    host.data.m_iServerPort = GetParam().configured;
    const bool began = conn.OpenConnection();
    EXPECT_EQ(began, !GetParam().tried.empty());
    for (int port : GetParam().tried) {
        ASSERT_FALSE(factory.sockets.empty());
        // The port is read before it is refused, because Refuse moves the walk on to the next port
        // at once. No box may appear while a valid port is still being tried.
        ASSERT_EQ(factory.Last().connects.back().port, port);
        EXPECT_TRUE(host.boxes.empty());
        ASSERT_TRUE(factory.Refuse(111));
    }
    // Last() needs at least one socket, and an invalid port may be turned down before one is made.
    // If a socket does exist, it must have tried just the listed ports and be closed.
    if (!factory.sockets.empty()) {
        EXPECT_EQ(factory.Last().connects.size(), GetParam().tried.size());
        EXPECT_TRUE(factory.Last().closed);
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    // The code is 10049 even where each attempt was refused with 111. With 65532 configured, the
    // ports up to 65535 fail, the next would be 65536, and that invalid port is what ends the walk
    // and names the code, after four attempts instead of ten.
    EXPECT_EQ(host.boxes[0].text,
              "Es konnte keine Verbindung hergestellt werden [Code: 10049]\r\n");
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_FALSE(conn.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortWalkTable,
    ::testing::Values(PortCase{"Zero", 0, {}}, PortCase{"Negative", -5, {}},
                      PortCase{"AboveTheRange", 65536, {}}, PortCase{"IntLimit", INT_MAX, {}},
                      PortCase{"IntMinimum", INT_MIN, {}},
                      PortCase{"TopOfTheRange", 65535, {65535}},
                      PortCase{"WalkPastTheTop", 65532, {65532, 65533, 65534, 65535}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectTest, TimedOutAttemptsSayWhatToCheck) {
    conn.OpenConnection();
    for (int i = 0; i < 10; ++i) factory.Refuse(110);
    ASSERT_EQ(host.boxes.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this checks a prefix and
    // leaves the rest of the hint free. The literal is split after \xFC because a hex escape takes
    // in every hex digit that follows, and the b and e of the next piece would count as such.
    EXPECT_EQ(host.boxes[0].text.rfind(
                  "Es konnte keine Verbindung hergestellt werden [Code: 110]\r\nZeit\xFC"
                  "berschreitung",
                  0),
              0u);
}

// When no socket can be made there is no port to walk: the call fails at once with a single box,
// and the status goes to 0 as after a failed walk.
TEST_F(DirectTest, SocketThatCannotBeMadeIsReported) {
    factory.failCreate = true;
    EXPECT_FALSE(conn.OpenConnection());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Es konnte keine Verbindung hergestellt werden [Code: 24]");
    EXPECT_EQ(host.status, std::vector<int>{0});
}

TEST_F(DirectTest, ConnectDuringAttemptDoesNothingMoreAndDisconnectCancelsIt) {
    conn.OpenConnection();
    // A second call during an attempt returns true, as the attempt is under way, but makes no new
    // socket, no further connect and no second start notice to the host.
    EXPECT_TRUE(conn.OpenConnection());
    EXPECT_EQ(factory.sockets.size(), 1u);
    EXPECT_EQ(factory.Last().connects.size(), 1u);
    EXPECT_EQ(host.connectStarted, 1);

    // Cancelling puts the status back to 0 and shows no box, unlike a walk that runs out of ports.
    // The socket must be closed here, or a late connect would send a login that was already called
    // off.
    conn.OnClose(10);
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_TRUE(host.boxes.empty());
    // The cancelled socket reports nothing more.
    EXPECT_FALSE(factory.Connected());
}

// What OpenConnection does depends on the state: logged in or connecting, it returns true and
// leaves the socket alone; connected with a refused login, it drops that socket and begins anew,
// as NewAttemptAfterRefusalReleasesTheEarlierSocket shows.
TEST_F(DirectTest, OpenConnectionWhileLoggedInSendsNothing) {
    LogIn();
    EXPECT_TRUE(conn.OpenConnection());
    EXPECT_EQ(factory.sockets.size(), 1u);
    EXPECT_EQ(Sent().size(), 1u);
}

struct LoginCase {
    const char* name;
    std::string reply;
    bool accepted;
};

class LoginReplyTable : public DirectTest, public ::testing::WithParamInterface<LoginCase> {};

// Only the first eight characters count, and letter case does not matter. LOGIN OKAY passes
// because it begins with LOGIN OK, LOGIN O fails for having seven characters, and LOGIN_OK has the
// right length but differs in its sixth.
TEST_P(LoginReplyTable, JudgesTheFirstEightCharacters) {
    conn.OpenConnection();
    factory.Connected();
    // For the Empty case this is a lone NUL. It still frames a complete reply, so it is judged and
    // refused; it is not ignored like a read without bytes.
    factory.Receive(GetParam().reply + '\0');
    EXPECT_EQ(conn.m_bLoggedIn, GetParam().accepted);
    ASSERT_EQ(host.boxes.size(), 1u);
    if (GetParam().accepted) {
        EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");
        EXPECT_EQ(host.boxes[0].title, "Information");
        EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Information);
        EXPECT_EQ(host.status, std::vector<int>{1});
    } else {
        EXPECT_EQ(host.boxes[0].text, "Falsches Passwort");
        EXPECT_EQ(host.boxes[0].title, "Information");
        EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Error);
        // A refusal reports no status and leaves the socket open. The connection then stands
        // between connected and logged in, a state in which the next reply is judged as a login
        // reply again.
        EXPECT_TRUE(host.status.empty());
        EXPECT_TRUE(conn.IsOpen());
    }
    // The login reply is not echoed.
    EXPECT_TRUE(host.incoming.empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, LoginReplyTable,
                         ::testing::Values(LoginCase{"Exact", "LOGIN OK", true},
                                           LoginCase{"SmallLetters", "login ok", true},
                                           LoginCase{"WithGreeting", "LOGIN OK welcome", true},
                                           LoginCase{"LongerWord", "LOGIN OKAY", true},
                                           LoginCase{"TooShort", "LOGIN O", false},
                                           LoginCase{"Failed", "LOGIN FAILED", false},
                                           LoginCase{"Underscore", "LOGIN_OK", false},
                                           LoginCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The refused login is not final: the login stage lasts until a reply is accepted or the
// connection ends. Each reply judged there shows its own box, hence two in all.
TEST_F(DirectTest, ReplyAfterRefusalIsJudgedAsLoginAgain) {
    conn.OpenConnection();
    factory.Connected();
    factory.Receive("LOGIN FAILED\0"s);
    factory.Receive("LOGIN OK\0"s);
    EXPECT_TRUE(conn.m_bLoggedIn);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].text, "Mit Server verbunden");
}

TEST_F(DirectTest, NewAttemptAfterRefusalReleasesTheEarlierSocket) {
    conn.OpenConnection();
    factory.Connected();
    factory.Receive("NO\0"s);
    // Fetched before the second OpenConnection, because Last() means the new socket from then on.
    auto first = factory.sockets[0];
    EXPECT_TRUE(conn.OpenConnection());
    EXPECT_TRUE(first->closed);
    EXPECT_EQ(factory.sockets.size(), 2u);
}

// An accepted login starts the submission batch by itself, without a SendCommand. Tests that want
// to start the batch themselves therefore log in first and add their links afterwards.
TEST_F(DirectTest, LoginWithLinksStartsTheSubmissionBatch) {
    host.AddLink("http://a/x.zip");
    LogIn();
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], "GET \"http://a/x.zip\" 6 305 \"C:\\dl\"\0"s);
    EXPECT_TRUE(conn.m_bBusy);
    EXPECT_TRUE(conn.m_bTransmitting);
}

TEST_F(DirectTest, CloseWhileTheLoginBoxIsOpenStartsNoBatch) {
    host.AddLink("http://a/x.zip");
    conn.OpenConnection();
    factory.Connected();
    // The hook runs while the login box is still open, so the close arrives in the middle of
    // handling LOGIN OK. Once the box returns, the login code has to look at the connection again
    // before it starts the batch.
    host.onBox = [&] { factory.PeerClose(); };
    factory.Receive("LOGIN OK\0"s);
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_EQ(factory.Last().sent.size(), 1u);
    EXPECT_FALSE(conn.m_bBusy);
    // The 1 comes from the accepted login and the 0 from the close inside the box. Their order
    // shows that the status was reported before the box opened.
    EXPECT_EQ(host.status, (std::vector<int>{1, 0}));
}

TEST_F(DirectTest, LoginWithEmptyListSendsNothingMore) {
    LogIn();
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_FALSE(conn.m_bBusy);
}

TEST_F(DirectTest, ClosesWithAndWithoutLogin) {
    // Not logged in after a refused login: only the status line.
    conn.OpenConnection();
    factory.Connected();
    factory.Receive("LOGIN FAILED\0"s);
    // Removes the box of the refused login, so the check after the close sees only what the close
    // itself adds.
    host.boxes.clear();
    factory.PeerClose();
    EXPECT_EQ(host.status, std::vector<int>{0});
    EXPECT_TRUE(host.boxes.empty());

    // Closed without a byte in answer to the login (what a TLS server does with a plain
    // LOGIN): the status line, and a box that names the likely cause.
    host.status.clear();
    conn.OpenConnection();
    factory.Connected();
    // The difference from the first close is that no reply at all came before it. One refused
    // reply is enough to keep this box away.
    factory.PeerClose();
    EXPECT_EQ(host.status, std::vector<int>{0});
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_EQ(host.boxes[0].text.rfind("Der Server hat die Verbindung beendet, ohne auf die "
                                       "Anmeldung zu antworten.\r\n",
                                       0),
              0u)
        << host.boxes[0].text;
    host.boxes.clear();

    host.status.clear();
    LogIn();
    // Set by hand to imitate a batch in progress. The close must clear both, or the next login
    // would find the gate shut and a list position left over from the old connection.
    conn.m_bBusy = true;
    conn.m_iActual = 2;
    ASSERT_TRUE(factory.PeerClose(104));
    // The login box does not count here, since LogIn leaves no box of its own behind; the one box
    // comes from the close.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Verbindung geschlossen");
    EXPECT_EQ(host.boxes[0].title, "Info");
    EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Information);
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_EQ(conn.m_iActual, 0);

    // A Disconnect while idle shows nothing more.
    conn.OnClose(10);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.status.back(), 0);
}

// Close releases the socket without telling the host anything, neither box nor status. OnClose is
// the path that reports, so the two cannot be exchanged.
TEST_F(DirectTest, WindowCloseReleasesTheSocketSilently) {
    LogIn();
    host.status.clear();
    conn.Close();
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.status.empty());
    EXPECT_FALSE(conn.m_bLoggedIn);
}

TEST_F(DirectTest, ByeClosesAfterTheEcho) {
    LogIn();
    factory.Receive("BYE\0"s);
    // The reply reaches the echo before the connection goes down, so the last line shown is the
    // server's own BYE.
    EXPECT_EQ(host.incoming, std::vector<std::string>{"BYE"});
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_TRUE(factory.Last().closed);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Verbindung geschlossen");
}

// The first argument of SendCommand picks the mode: in these tests 0 sends the text as a single
// request, 1 starts the submission batch and 3 the status batch. In modes 1 and 3 the text is left
// empty.
TEST_F(DirectTest, CommandGateLetsOneRequestOut) {
    // Not logged in: refused without a word.
    conn.SendCommand(0, "VAR");
    EXPECT_TRUE(factory.sockets.empty());
    EXPECT_TRUE(host.boxes.empty());

    LogIn();
    conn.SendCommand(0, "USERS");
    conn.SendCommand(0, "USERS");
    // The login and one USERS: the second call found the first one unanswered and sent nothing.
    // The reply below opens the gate again.
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Sent()[1], "USERS\0"s);
    EXPECT_EQ(Sent()[1].size(), 6u);
    factory.Receive("USERS a\0"s);
    conn.SendCommand(0, "VERSION");
    EXPECT_EQ(Sent().back(), "VERSION\0"s);
}

TEST_F(DirectTest, CommandEndsAtItsFirstNul) {
    LogIn();
    // The s suffix keeps the inner NUL in the string. If it reached the wire, the server would see
    // two requests from one call, and the gate would have counted only one of them.
    conn.SendCommand(0, "STATUS 1\0STATUS 2"s);
    EXPECT_EQ(Sent().back(), "STATUS 1\0"s);
}

struct GrammarCase {
    const char* name;
    std::string command;
    std::string reply;
    std::string title;  // empty: no box
    std::string text;
};

class ReplyGrammarTable : public DirectTest, public ::testing::WithParamInterface<GrammarCase> {};

// Each row sends its command first, because a reply acts only as the answer to an outstanding
// request. The echo gets the reply text unchanged, whether or not a box follows.
TEST_P(ReplyGrammarTable, EchoesAndShowsTheAnswer) {
    LogIn();
    conn.SendCommand(0, GetParam().command);
    factory.Receive(GetParam().reply + '\0');
    EXPECT_EQ(host.incoming, std::vector<std::string>{GetParam().reply});
    if (GetParam().title.empty()) {
        EXPECT_TRUE(host.boxes.empty());
    } else {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, GetParam().title);
        EXPECT_EQ(host.boxes[0].text, GetParam().text);
        EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Information);
    }
    // Answered: the next command goes out.
    conn.SendCommand(0, "SYSINFO");
    // Rows without a box matter here as well: an error, an unknown keyword or a reply with a
    // leading blank still answers the request, otherwise the gate would stay shut.
    EXPECT_EQ(Sent().back(), "SYSINFO\0"s);
}

// Keywords match in any letter case but must stand at the very start of the reply. Missing words
// become empty text, so var 1 fills only the first line. USERS splits at single blanks, so the
// trailing blank in "USERS a b " adds an empty name, and a line feed ends the list. The version is
// the third word of its reply.
INSTANTIATE_TEST_SUITE_P(
    Keywords, ReplyGrammarTable,
    ::testing::Values(GrammarCase{"Var", "VAR", "VAR 1 2 3 4", "Var",
                                  "Downloads: 1\nQueued: 2\nFinished: 3\nUsers online: 4"},
                      GrammarCase{"VarMissingWords", "VAR", "var 1", "Var",
                                  "Downloads: 1\nQueued: \nFinished: \nUsers online: "},
                      GrammarCase{"UsersTrailingSpace", "USERS", "USERS a b ", "Users", "a\nb\n\n"},
                      GrammarCase{"UsersEndAtLineFeed", "USERS", "USERS a\nb c", "Users", "a\n"},
                      GrammarCase{"UsersNone", "users", "USERS", "Users", ""},
                      GrammarCase{"VerShort", "VERSION", "VER x 2.1", "Version",
                                  "Kavex-Server Version: 2.1"},
                      GrammarCase{"Version", "VERSION", "VERSION Kavex 1.0b", "Version",
                                  "Kavex-Server Version: 1.0b"},
                      GrammarCase{"VersionMissingWord", " VERSION", "Version a", "Version",
                                  "Kavex-Server Version: "},
                      // no batch runs: GET and REGET replies only go to the echo
                      GrammarCase{"GetOutsideBatch", "GET \"http://a/\" 6 305 \"\"",
                                  "GET 5 downloading \"no error\"", "", ""},
                      GrammarCase{"RegetOutsideBatch", "REGET 5", "REGET 5", "", ""},
                      GrammarCase{"Sysinfo", "SYSINFO", "SYSINFO linux", "", ""},
                      // an error text answers any command
                      GrammarCase{"ErrorForVar", "VAR", "ERROR unknown command", "", ""},
                      GrammarCase{"LeadingBlank", "VAR", " VAR 1 2 3 4", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// In a STATUS reply the second word is the job ID, the fifth the size, the sixth the status and
// the seventh the error. The link is found by that ID, not by its place in the list.
TEST_F(DirectTest, SingleStatusFindsTheLinkByItsID) {
    host.AddLink("http://a/1", "downloading", 7);
    host.AddLink("http://a/2", "downloading", 9);
    LogIn();
    struct Step {
        const char* command;
        std::string reply;
    };
    // missing words read as zero and empty texts; an ID no link carries changes nothing
    const Step steps[] = {{"STATUS 9", "STATUS 9 x y 1234 finished \"no error\""},
                          {"STATUS 7", "STATUS 7"},
                          {"STATUS 99", "STATUS 99 a b 1 x y"}};
    for (const Step& step : steps) {
        conn.SendCommand(0, step.command);
        ASSERT_EQ(Sent().back(), step.command + "\0"s);
        factory.Receive(step.reply + '\0');
    }
    EXPECT_EQ(host.links[1]->m_iSize, 1234);
    EXPECT_EQ(host.links[1]->Status(), "finished");
    EXPECT_EQ(host.links[1]->Error(), "no error");
    EXPECT_EQ(host.links[0]->m_iSize, 0);
    // The short reply STATUS 7 overwrites the status downloading with an empty text. A matching
    // reply sets the fields even when words are missing, and the row counts as updated.
    EXPECT_EQ(host.links[0]->Status(), "");
    // These are list positions, not job IDs: the reply for job 9 updated link 1, the reply for job
    // 7 link 0, and job 99 nothing.
    EXPECT_EQ(host.updated, (std::vector<int>{1, 0}));
    EXPECT_FALSE(conn.m_bBusy);
}

// Framing of the byte stream: every NUL ends one reply, whatever the reads look like.
TEST_F(DirectTest, RepliesAreFramedByTheirNul) {
    LogIn();
    conn.SendCommand(0, "VAR");
    const std::string stream = "VAR 1 2 3 4\0SYSINFO a\0"s;
    // One byte per read, the NULs included, so each reply is put together from many reads. The
    // next line is the opposite case, two replies in a single read.
    for (char c : stream) factory.Receive(std::string(1, c));
    factory.Receive("USERS a\0VER x 3\0"s);
    // An empty read neither ends a reply nor creates an empty one, so the echo list below stays at
    // four entries.
    factory.Receive("");
    EXPECT_EQ(host.incoming,
              (std::vector<std::string>{"VAR 1 2 3 4", "SYSINFO a", "USERS a", "VER x 3"}));
    // Only the answer to VAR acts; the rest was never asked for.
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Var");
}

TEST_F(DirectTest, LongReplyWithoutNulIsHandledAtTheBound) {
    LogIn();
    const std::string huge(CServerConnection::kMaxReplySize + 10, 'x');
    factory.Receive(huge);
    ASSERT_EQ(host.incoming.size(), 1u);
    // The bound ends a reply just as a NUL would: the first kMaxReplySize bytes are echoed at once
    // and the ten left over wait as the start of the next piece.
    EXPECT_EQ(host.incoming[0].size(), CServerConnection::kMaxReplySize);
    // The leading NUL ends the ten waiting bytes, which become a reply of their own. Framing is in
    // step again after it, so VAR 1 arrives whole.
    factory.Receive("\0VAR 1\0"s);
    ASSERT_EQ(host.incoming.size(), 3u);
    EXPECT_EQ(host.incoming[1], std::string(10, 'x'));
    EXPECT_EQ(host.incoming[2], "VAR 1");
}

TEST_F(DirectTest, LongReplyTricklingInIsHandledAtTheBoundToo) {
    LogIn();
    const std::string chunk(1000, 'y');
    // The 70 chunks add up to 70000 bytes, which crosses the bound once. The bound may fall inside
    // a chunk, so the bytes after it must be kept; the check on incoming[1] counts them.
    for (int i = 0; i < 70; ++i) factory.Receive(chunk);
    ASSERT_EQ(host.incoming.size(), 1u);
    EXPECT_EQ(host.incoming[0], std::string(CServerConnection::kMaxReplySize, 'y'));
    factory.Receive("\0"s);
    ASSERT_EQ(host.incoming.size(), 2u);
    EXPECT_EQ(host.incoming[1].size(), 70000u - CServerConnection::kMaxReplySize);
}

TEST_F(DirectTest, CloseDropsAPartialReply) {
    LogIn();
    factory.Receive("VAR 1 2"s);
    factory.PeerClose();
    EXPECT_TRUE(host.incoming.empty());
    // The new connection must start with an empty framer. If the old VAR 1 2 were kept, the bytes
    // sent next would complete it to VAR 1 2 3 4, a reply that no server sent.
    LogIn();
    factory.Receive(" 3 4\0"s);
    EXPECT_EQ(host.incoming, std::vector<std::string>{" 3 4"});
}

// Both replies come in one read, so the loop over framed replies must stop once BYE has closed the
// connection. VAR is not even echoed.
TEST_F(DirectTest, ByeStopsTheRepliesQueuedBehindIt) {
    LogIn();
    factory.Receive("BYE\0VAR 1 2 3 4\0"s);
    EXPECT_EQ(host.incoming, std::vector<std::string>{"BYE"});
}

TEST_F(DirectTest, BytesArrivingDuringABoxAreHandledAfterIt) {
    LogIn();
    conn.SendCommand(0, "VAR");
    // The box's loop sends the next command and its answer arrives, all before the box closes.
    host.onBox = [&] {
        // This gets through only because VAR counts as answered before its box opens. If the gate
        // opened after the box, the command would be dropped and no second box would follow.
        conn.SendCommand(0, "VERSION");
        // Calls the event handler directly, nested inside the read that is still being handled.
        // The length 8 is seven characters plus the NUL.
        factory.Last().events->OnSocketData("VER x 9\0", 8);
        // The nested bytes are queued, not handled: the echo still shows the first reply alone.
        // This keeps replies in order and boxes from opening inside one another.
        EXPECT_EQ(host.incoming, std::vector<std::string>{"VAR 1"});
    };
    factory.Receive("VAR 1\0"s);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].title, "Var");
    EXPECT_EQ(host.boxes[1].text, "Kavex-Server Version: 9");
    EXPECT_EQ(host.incoming, (std::vector<std::string>{"VAR 1", "VER x 9"}));
}

// The socket reads nothing while its data is being handled; a peer whose bytes still pile
// up behind an open box (more than the framer will queue) is cut off, not buffered.
TEST_F(DirectTest, PeerFloodingWhileABoxIsOpenIsCutOff) {
    LogIn();
    conn.SendCommand(0, "VAR");
    host.onBox = [&] {
        const std::string block(64 * 1024, 'f');
        // At most 40 blocks of 64 KiB, 2.5 MiB in all, which has to be more than the framer will
        // hold. The Live check ends the loop at the cut-off, so no data is delivered to a closed
        // socket.
        for (int i = 0; i < 40 && factory.Last().Live(); ++i) {
            factory.Last().events->OnSocketData(block.data(), block.size());
            // Checked after each block, so the limit must hold at every step on the way, including
            // the block that brings the cut-off.
            EXPECT_LE(conn.BytesHeld(), CReplyFramer::kMaxWaiting);
        }
    };
    factory.Receive("VAR 1 2 3 4\0"s);
    EXPECT_TRUE(factory.Last().closed);
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_EQ(host.boxes.back().text, "Verbindung geschlossen");
    // The close also drops what was queued, and the next check shows that none of it is echoed
    // once the box returns.
    EXPECT_EQ(conn.BytesHeld(), 0u);
    EXPECT_EQ(host.incoming, std::vector<std::string>{"VAR 1 2 3 4"});
}

// The batches over a logged-in connection.
class BatchTest : public DirectTest {
protected:
    void Reply(const std::string& text) { ASSERT_TRUE(factory.Receive(text + '\0')); }
    // Uses EXPECT because ASSERT macros return without a value and so fit only void functions.
    // Each call leaves one more box in host.boxes, which matters to a test that counts boxes
    // afterwards.
    std::string DumpText() {
        conn.DumpMode(1);
        EXPECT_EQ(host.boxes.back().title, "INFO");
        EXPECT_EQ(host.boxes.back().icon, EMessageIcon::Information);
        return host.boxes.back().text;
    }
};

// Added without a status, a link starts as local, and those are the ones this batch sends; the
// finished one in the middle is passed over.
TEST_F(BatchTest, SubmissionSkipsLinksPastLocal) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2", "finished", 4);
    host.AddLink("http://a/3");
    conn.SendCommand(1, "");
    EXPECT_EQ(Sent().back(), "GET \"http://a/1\" 6 305 \"C:\\dl\"\0"s);
    Reply("GET 11 downloading \"no error\"");
    EXPECT_EQ(host.links[0]->m_iID, 11);
    EXPECT_EQ(host.links[0]->Status(), "downloading");
    EXPECT_EQ(host.links[0]->Error(), "no error");
    EXPECT_EQ(Sent().back(), "GET \"http://a/3\" 6 305 \"C:\\dl\"\0"s);
    // m_iActual is the position of the link being submitted, skipped ones included. The answer for
    // link 0 moves it past the finished link 1 to link 2, and the last answer takes it to 3, the
    // length of the list.
    EXPECT_EQ(conn.m_iActual, 2);
    Reply("GET 12 downloading \"no error\"");
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(conn.m_iActual, 3);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(host.updated, (std::vector<int>{0, 2}));
}

TEST_F(BatchTest, RegetMarkSendsRegetAndAcknowledgedRegetIsNotSentAgain) {
    LogIn();
    // host.links holds pointers, so this reference stays valid when the next AddLink makes the
    // list grow.
    CLink& marked = host.AddLink("http://a/1", "local", 42);
    marked.m_iReget = 1;
    // It has the status reget but no mark, as a link looks once its REGET has been acknowledged.
    // The batch must pass over it, or each new batch would ask for the same job again.
    host.AddLink("http://a/2", "reget", 43);
    conn.SendCommand(1, "");
    EXPECT_EQ(Sent().back(), "REGET 42\0"s);
    Reply("REGET 42 ok");
    EXPECT_EQ(marked.Status(), "reget");
    EXPECT_EQ(marked.Error(), "no error");
    // Clearing the mark is what keeps a later batch from sending this REGET again. The error text
    // is set to "no error" whatever the reply says after the ID, here ok.
    EXPECT_EQ(marked.m_iReget, 0);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_FALSE(conn.m_bTransmitting);
}

TEST_F(BatchTest, StatusBatchPollsOnlyUnfinishedLinks) {
    LogIn();
    host.AddLink("http://a/1", "finished", 1);
    host.AddLink("http://a/2", "finished", 2);
    host.AddLink("http://a/3", "downloading", 3);
    host.AddLink("http://a/4", "finished", 4);
    // Before any submission batch there is nothing to poll.
    conn.SendCommand(3, "");
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_FALSE(conn.m_bBusy);

    // With no local link in the list this batch sends nothing, but it still walks to the end and
    // leaves m_iActual at 4. The status batch polls only positions below m_iActual, so without
    // this step it would stop at once, as it did above.
    conn.SendCommand(1, "");
    EXPECT_EQ(conn.m_iActual, 4);
    conn.SendCommand(3, "");
    EXPECT_EQ(Sent().back(), "STATUS 3\0"s);
    Reply("STATUS 3 a b 5000 finished \"no error\"");
    EXPECT_EQ(host.links[2]->m_iSize, 5000);
    // The login and one STATUS: link 3 is already finished, so the reply for job 3 ends the batch,
    // with m_iUpdate at 4.
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(DumpText(),
              "Mode: \r\nm_bBusy: 0 - m_bTransmitting: 0 - m_iActual: 4 - m_iUpdate: 4"
              "\r\nAnfrage: keine");
}

// The window hears of a link the moment a reply turns it into "finished", once per time it
// gets there: from GET, from STATUS in a batch and from a single STATUS, never from a reply
// for a link that was finished already.
TEST_F(BatchTest, TheWindowHearsOfEveryLinkThatAReplyFinishes) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    CLink& again = host.AddLink("http://a/3", "finished", 7);
    // The mark outweighs the status: a finished link is normally skipped, but this one is sent as
    // REGET 7. Its reply sets the status to reget, so the link can reach finished a second time.
    again.m_iReget = 1;
    conn.SendCommand(1, "");
    Reply("GET 11 finished \"no error\"");
    Reply("GET 12 downloading \"no error\"");
    Reply("REGET 7");
    EXPECT_EQ(host.finished, std::vector<int>{0});

    conn.SendCommand(3, "");
    EXPECT_EQ(Sent().back(), "STATUS 12\0"s);
    // Finished with an error text counts as finished too; the notice depends on the status word
    // alone.
    Reply("STATUS 12 a b 10 finished \"404 Not Found\"");
    EXPECT_EQ(Sent().back(), "STATUS 7\0"s);
    Reply("STATUS 7 a b 10 finished \"no error\"");
    EXPECT_EQ(host.finished, (std::vector<int>{0, 1, 2}));

    conn.SendCommand(0, "STATUS 11");
    Reply("STATUS 11 a b 20 finished \"no error\"");
    EXPECT_EQ(host.links[0]->m_iSize, 20);
    // Link 0 was finished by its GET reply already. The single STATUS still changes its size to 20
    // and redraws its row, but gives no second notice.
    EXPECT_EQ(host.finished, (std::vector<int>{0, 1, 2}));
    // Every finished link's row was drawn before the window heard of it.
    EXPECT_EQ(host.updated, (std::vector<int>{0, 1, 2, 1, 2, 0}));
}

TEST_F(BatchTest, DumpDuringStatusBatchShowsItRunning) {
    LogIn();
    host.AddLink("http://a/1", "downloading", 1);
    host.AddLink("http://a/2", "downloading", 2);
    // Stands in for a submission batch that has passed both links, since the status batch polls no
    // further than this position.
    conn.m_iActual = 2;
    conn.SendCommand(3, "");
    EXPECT_EQ(DumpText(),
              "Mode: \r\nm_bBusy: 1 - m_bTransmitting: 1 - m_iActual: 2 - m_iUpdate: 0"
              "\r\nAnfrage: STATUS 1 - wartet seit 0,0 s auf die Antwort (nach 30 s wird die "
              "Verbindung beendet)");
    Reply("STATUS 1 a b 0 downloading \"no error\"");
    EXPECT_EQ(Sent().back(), "STATUS 2\0"s);
    // Only the wait for STATUS 2 is measured, as the clock stood still until now. 4567 ms is shown
    // as 4,5 s: the tenths are cut off, not rounded, and the decimal sign is a comma.
    clock.Advance(4567);
    EXPECT_EQ(DumpText(),
              "Mode: \r\nm_bBusy: 0 - m_bTransmitting: 1 - m_iActual: 2 - m_iUpdate: 1"
              "\r\nAnfrage: STATUS 2 - wartet seit 4,5 s auf die Antwort (nach 30 s wird die "
              "Verbindung beendet)");
}

TEST_F(BatchTest, LinkAppendedDuringBatchIsReached) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(1, "");
    host.AddLink("http://a/2");
    Reply("GET 1 downloading \"no error\"");
    // The end of the list is looked up at each step instead of once at the start, so a link added
    // while the GET for its predecessor is out still gets its turn.
    EXPECT_EQ(Sent().back(), "GET \"http://a/2\" 6 305 \"C:\\dl\"\0"s);
    Reply("GET 2 downloading \"no error\"");
    EXPECT_EQ(conn.m_iActual, 2);
    // Appended after the batch: not polled until the next submission batch.
    host.AddLink("http://a/3", "downloading", 3);
    conn.SendCommand(3, "");
    Reply("STATUS 1 a b 0 downloading x");
    Reply("STATUS 2 a b 0 downloading x");
    // The batch ends after two links because m_iActual is still 2. Link 3 is unfinished and has a
    // job ID, yet lies beyond that position.
    EXPECT_EQ(Sent().back(), "STATUS 2\0"s);
    EXPECT_FALSE(conn.m_bTransmitting);
}

TEST_F(BatchTest, ReplyThatAdvancesNoStepEndsTheBatch) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    conn.SendCommand(1, "");
    Reply("ERROR server full");
    EXPECT_EQ(host.incoming.back(), "ERROR server full");
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(host.links[0]->Status(), "local");
    // The gate is open again: the batch can be started anew.
    conn.SendCommand(1, "");
    // The refused link was not passed, so m_iActual still points at it, and the new batch begins
    // with the same GET instead of going on to the second link.
    EXPECT_EQ(Sent().back(), "GET \"http://a/1\" 6 305 \"C:\\dl\"\0"s);
}

TEST_F(BatchTest, QuotedFieldsCannotChangeTheCommand) {
    LogIn();
    CLink& link = host.AddLink("http://a/\" 1 1 \"x\r\nBYE\0"s);
    link.SetOptions("C:\\a\"b", 6, 3, 5);
    conn.SendCommand(1, "");
    // Quotes, line breaks and NULs inside a field become %22, %0D%0A and %00, while blanks and the
    // backslash stay, being harmless between quotes. Left as it is, the quote would end the field
    // early, and the NUL would cut the request short.
    EXPECT_EQ(Sent().back(), "GET \"http://a/%22 1 1 %22x%0D%0ABYE%00\" 6 305 \"C:\\a%22b\"\0"s);
}

// The first reply after a GET answers it, a STATUS reply too: that is no GET reply, so the
// server refused the link, and the batch stops there without touching any link.
TEST_F(BatchTest, StatusReplyToAGetStopsTheSubmission) {
    LogIn();
    host.AddLink("http://a/1", "downloading", 1);
    host.AddLink("http://a/2");
    host.AddLink("http://a/3");
    conn.SendCommand(1, "");
    // Link 0 has left local, so the batch passed it and the outstanding GET belongs to link 1.
    EXPECT_EQ(conn.m_iActual, 1);
    Reply("STATUS 1 a b 10 downloading x");
    // The reply names job 1, which this link carries, and still changes nothing: during a
    // submission only the reply kind that the request awaits may touch a link.
    EXPECT_EQ(host.links[0]->m_iSize, 0);
    EXPECT_EQ(host.links[1]->Status(), "local");
    EXPECT_TRUE(host.updated.empty());
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 1);
    // A late GET reply finds no request and does nothing.
    Reply("GET 2 downloading x");
    // After the stop nothing is outstanding, so this reply is not matched to the link even though
    // its GET was the last request sent.
    EXPECT_EQ(host.links[1]->m_iID, 0);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(BatchTest, ListResetEndsAnyBatch) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(1, "");
    // Called while the GET is still unanswered: the reset does not wait for the reply but lowers
    // both flags at once and leaves the position at the start of the list.
    conn.ResetBatch(0);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 0);
}

TEST_F(BatchTest, PasswordStaysOnTheWire) {
    host.data.m_strPassword = "s3cret";
    host.AddLink("http://a/1");
    // Logs in step by step so that the box of the login stays in host.boxes and is searched below
    // with the others.
    conn.OpenConnection();
    factory.Connected();
    factory.Receive("LOGIN OK\0"s);
    Reply("GET 1 downloading x");
    // Adds the dump to the boxes that are searched, as it describes requests and could otherwise
    // carry the login text.
    conn.DumpMode(1);
    for (const auto& line : host.incoming) EXPECT_EQ(line.find("s3cret"), std::string::npos);
    for (const auto& box : host.boxes) EXPECT_EQ(box.text.find("s3cret"), std::string::npos);
    // The counterpart to the searches above: the password was really used, so finding it nowhere
    // else means something.
    EXPECT_EQ(factory.Last().sent[0], "LOGIN u s3cret\0"s);
}

}  // namespace
