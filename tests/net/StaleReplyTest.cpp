// Replies that were still owed when the link list was reset: echoed, but never taken for the
// answers to the requests of the batch or command that came after the reset.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

const std::string kGetB1 = "GET \"http://b/1\" 6 305 \"C:\\dl\"\0"s;
const std::string kGetB2 = "GET \"http://b/2\" 6 305 \"C:\\dl\"\0"s;

class StaleReplyTest : public ConnectionFixture {
protected:
    void Reply(const std::string& text) { ASSERT_TRUE(factory.Receive(text + '\0')); }
    // What the window's "reset Liste " does: the list goes, then the batch state.
    void ResetList() {
        host.links.clear();
        conn.ResetBatch(0);
    }
    // A new list of two links, submitted by a new batch; its first GET goes out.
    void StartNewBatch() {
        host.AddLink("http://b/1");
        host.AddLink("http://b/2");
        conn.SendCommand(CServerConnection::kSubmitBatch, "");
        ASSERT_EQ(Sent().back(), kGetB1);
    }
    // The new batch's own replies reach its own links, in order, and the batch ends.
    void ExpectNewBatchRunsRight() {
        EXPECT_TRUE(conn.m_bBusy);
        EXPECT_TRUE(conn.m_bTransmitting);
        Reply("GET 1 downloading \"no error\"");
        EXPECT_EQ(host.links[0]->m_iID, 1);
        EXPECT_EQ(host.links[0]->Status(), "downloading");
        EXPECT_EQ(Sent().back(), kGetB2);
        Reply("GET 2 downloading \"no error\"");
        EXPECT_EQ(host.links[1]->m_iID, 2);
        EXPECT_EQ(host.links[1]->Status(), "downloading");
        EXPECT_EQ(conn.m_iActual, 2);
        EXPECT_FALSE(conn.m_bBusy);
        EXPECT_FALSE(conn.m_bTransmitting);
        EXPECT_EQ(host.updated, (std::vector<int>{0, 1}));
    }
};

struct LateCase {
    const char* name;
    // Puts the old list in place and starts the request whose reply comes late.
    void (*start)(StaleReplyTest&, FakeHost&, CServerConnection&);
    std::string request;
    std::string lateReply;
};

void PrintTo(const LateCase& c, std::ostream* os) {
    *os << c.name;
}

class LateReplyTable : public StaleReplyTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateReplyTable, IsEchoedButLandsOnNoLinkOfTheNewBatch) {
    LogIn();
    GetParam().start(*this, host, conn);
    ASSERT_EQ(Sent().back(), GetParam().request);
    ResetList();
    StartNewBatch();
    const std::size_t sentBefore = Sent().size();

    Reply(GetParam().lateReply);
    EXPECT_EQ(host.incoming.back(), GetParam().lateReply);
    EXPECT_EQ(host.links[0]->m_iID, 0);
    EXPECT_EQ(host.links[0]->Status(), "local");
    EXPECT_TRUE(host.updated.empty());
    EXPECT_EQ(Sent().size(), sentBefore);
    // The gate still belongs to the new batch's GET.
    EXPECT_TRUE(conn.m_bBusy);
    EXPECT_TRUE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 0);
    ExpectNewBatchRunsRight();
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LateReplyTable,
    ::testing::Values(LateCase{"Get",
                               [](StaleReplyTest&, FakeHost& h, CServerConnection& c) {
                                   h.AddLink("http://a/1");
                                   c.SendCommand(CServerConnection::kSubmitBatch, "");
                               },
                               "GET \"http://a/1\" 6 305 \"C:\\dl\"\0"s, "GET 77 finished \"old\""},
                      LateCase{"Reget",
                               [](StaleReplyTest&, FakeHost& h, CServerConnection& c) {
                                   h.AddLink("http://a/1", "downloading", 42).m_iReget = 1;
                                   c.SendCommand(CServerConnection::kSubmitBatch, "");
                               },
                               "REGET 42\0"s, "REGET 42"},
                      LateCase{"Status",
                               [](StaleReplyTest&, FakeHost& h, CServerConnection& c) {
                                   h.AddLink("http://a/1", "downloading", 3);
                                   c.m_iActual = 1;
                                   c.SendCommand(CServerConnection::kStatusBatch, "");
                               },
                               "STATUS 3\0"s, "STATUS 3 a b 999 finished \"old\""}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

TEST_F(StaleReplyTest, LateAndNewReplyInOneRead) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ResetList();
    StartNewBatch();
    factory.Receive("GET 77 finished old\0GET 1 downloading x\0"s);
    EXPECT_EQ(host.incoming,
              (std::vector<std::string>{"GET 77 finished old", "GET 1 downloading x"}));
    EXPECT_EQ(host.links[0]->m_iID, 1);
    EXPECT_EQ(Sent().back(), kGetB2);
}

TEST_F(StaleReplyTest, TwoResetsLeaveTwoStaleReplies) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ResetList();
    host.AddLink("http://c/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ResetList();
    StartNewBatch();
    Reply("GET 77 downloading a");
    Reply("GET 78 downloading c");
    EXPECT_EQ(host.incoming.size(), 2u);
    EXPECT_EQ(host.links[0]->m_iID, 0);
    ExpectNewBatchRunsRight();
}

TEST_F(StaleReplyTest, LateReplyCutAtTheBoundIsStaleToItsEnd) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ResetList();
    StartNewBatch();
    // One late reply too long for the buffer arrives as two pieces; neither is an answer.
    factory.Receive("GET 77 finished " + std::string(CServerConnection::kMaxReplySize, 'x'));
    EXPECT_EQ(host.incoming.size(), 1u);
    Reply("GET 78 finished old");
    EXPECT_EQ(host.incoming.size(), 2u);
    EXPECT_EQ(host.links[0]->m_iID, 0);
    EXPECT_TRUE(conn.m_bBusy);
    EXPECT_TRUE(conn.m_bTransmitting);
    ExpectNewBatchRunsRight();
}

TEST_F(StaleReplyTest, LateCommandReplyKeepsTheGateOfTheNextCommand) {
    LogIn();
    host.AddLink("http://a/1", "downloading", 5);
    conn.SendCommand(CServerConnection::kCommand, "STATUS 5");
    ResetList();
    // A link of the new list that happens to carry the same job ID.
    host.AddLink("http://b/1", "downloading", 5);
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    ASSERT_EQ(Sent().back(), "VAR\0"s);

    Reply("STATUS 5 a b 100 finished \"old\"");
    EXPECT_EQ(host.incoming.back(), "STATUS 5 a b 100 finished \"old\"");
    EXPECT_EQ(host.links[0]->Status(), "downloading");
    EXPECT_EQ(host.links[0]->m_iSize, 0);
    EXPECT_TRUE(host.updated.empty());
    // VAR is still unanswered: the next command waits for it.
    conn.SendCommand(CServerConnection::kCommand, "USERS");
    EXPECT_EQ(Sent().back(), "VAR\0"s);

    Reply("VAR 1 2 3 4");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Var");
    conn.SendCommand(CServerConnection::kCommand, "USERS");
    EXPECT_EQ(Sent().back(), "USERS\0"s);
}

TEST_F(StaleReplyTest, LateByeStillEndsTheConnection) {
    LogIn();
    conn.SendCommand(CServerConnection::kCommand, "QUIT");
    ResetList();
    Reply("BYE");
    EXPECT_EQ(host.incoming, std::vector<std::string>{"BYE"});
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_TRUE(factory.Last().closed);
}

TEST_F(StaleReplyTest, NewConnectionOwesNothingOfTheOldOne) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ResetList();
    // The connection ends with the old reply still owed; the new one starts clean.
    factory.PeerClose();
    LogIn();
    StartNewBatch();
    ExpectNewBatchRunsRight();
}

TEST_F(StaleReplyTest, ResetWhileIdleMarksNothing) {
    LogIn();
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    Reply("GET 9 downloading x");
    host.updated.clear();
    ResetList();
    StartNewBatch();
    ExpectNewBatchRunsRight();
}

// Proxy mode: each request has its own connection, so a reset's late answer either never
// arrives or, when the reset came while the answer's box was open, is applied to nothing.
class StaleProxyTest : public StaleReplyTest {
protected:
    void SetUp() override {
        StaleReplyTest::SetUp();
        host.data.m_bProxy = 1;
    }
    static std::string Response(const std::string& answer) {
        return "HTTP/1.1 200 OK\r\nKavex Answer: " + answer + "\r\n\r\n";
    }
    // The proxy's close comes while the INFO box is open, before the next request goes out.
    void Answer(const std::string& answer) {
        ASSERT_TRUE(factory.Connected());
        host.onBox = [this] { factory.PeerClose(); };
        ASSERT_TRUE(factory.Receive(Response(answer)));
    }
    // The new batch's answers reach its own links; one proxy connection per request.
    void ExpectNewProxyBatchRunsRight() {
        const std::size_t before = factory.sockets.size();
        Answer("GET 1 downloading x");
        EXPECT_EQ(host.links[0]->m_iID, 1);
        ASSERT_EQ(factory.sockets.size(), before + 1);
        Answer("GET 2 downloading x");
        EXPECT_EQ(host.links[1]->m_iID, 2);
        EXPECT_EQ(conn.m_iActual, 2);
        EXPECT_FALSE(conn.m_bBusy);
        EXPECT_FALSE(conn.m_bTransmitting);
    }
};

TEST_F(StaleProxyTest, ResetDuringTheRequestDropsItsConnection) {
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_TRUE(factory.Connected());
    auto old = factory.sockets[0];
    ResetList();
    host.AddLink("http://b/1");
    host.AddLink("http://b/2");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    EXPECT_TRUE(old->closed);
    ASSERT_EQ(factory.sockets.size(), 2u);
    EXPECT_EQ(host.links[0]->m_iID, 0);
    ExpectNewProxyBatchRunsRight();
}

TEST_F(StaleProxyTest, ResetWhileTheAnswerIsShownAppliesItToNoLink) {
    host.AddLink("http://a/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_TRUE(factory.Connected());
    // The user resets the list and a new batch starts while the INFO box is open.
    host.onBox = [&] {
        factory.PeerClose();
        ResetList();
        host.AddLink("http://b/1");
        host.AddLink("http://b/2");
        conn.SendCommand(CServerConnection::kSubmitBatch, "");
    };
    factory.Receive(Response("GET 77 finished old"));
    EXPECT_EQ(host.incoming, std::vector<std::string>{"GET 77 finished old"});
    EXPECT_EQ(host.links[0]->m_iID, 0);
    EXPECT_EQ(host.links[0]->Status(), "local");
    // The new batch's request is untouched: its connection stands and the gate is shut.
    ASSERT_EQ(factory.sockets.size(), 2u);
    EXPECT_TRUE(factory.Last().Live());
    EXPECT_TRUE(conn.m_bBusy);
    EXPECT_TRUE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 0);
    ExpectNewProxyBatchRunsRight();
}

TEST_F(StaleProxyTest, AnswerAfterAResetWithoutNewRequestChangesNoLink) {
    host.AddLink("http://a/1", "downloading", 3);
    conn.m_iActual = 1;
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    ResetList();
    host.AddLink("http://b/1", "downloading", 3);
    Answer("STATUS 3 a b 999 finished old");
    EXPECT_EQ(host.incoming, std::vector<std::string>{"STATUS 3 a b 999 finished old"});
    EXPECT_EQ(host.links[0]->Status(), "downloading");
    EXPECT_TRUE(host.updated.empty());
}

}  // namespace
