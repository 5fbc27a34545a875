// Which request a reply answers, against servers that repeat replies, send them unasked or
// cut them: every link ends with its own job ID, and one request at most is ever in flight.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

// The server's side of the protocol, as kavex-sim answers it: every GET makes a new job, and
// a STATUS reply tells the job's size as its ID times 100, so a link shows whose reply it got.
class ScriptedServer {
public:
    std::string ReplyTo(std::string request) {
        if (!request.empty() && request.back() == '\0') request.pop_back();
        char word[4096];
        GetWord(word, request.c_str(), 0, sizeof word);
        const std::string command = word;
        GetWord(word, request.c_str(), 1, sizeof word);
        const std::string argument = word;
        if (command == "GET") {
            jobs[argument] = ++m_iLastJob;
            return "GET " + std::to_string(m_iLastJob) + " downloading \"no error\"";
        }
        if (command == "REGET") return "REGET " + argument + " reget \"no error\"";
        if (command == "STATUS") {
            return "STATUS " + argument + " \"f\" 40% " +
                   std::to_string(std::stoi(argument) * 100) + " downloading \"no error\"";
        }
        if (command == "VAR") return "VAR 1 0 0 1";
        return "ERROR \"unknown command\"";
    }
    // The job each URL got, by the server's count.
    std::map<std::string, int> jobs;

private:
    int m_iLastJob = 0;
};

class ReplyMatchingTest : public ConnectionFixture {
protected:
    // Answers each request as it goes out, the reply followed in the same read by whatever
    // `behind` gives for it, until the connection sends no more; checks that every read lets
    // at most one new request out.
    void Serve(const std::function<std::string(const std::string&)>& behind) {
        while (m_nServed < Sent().size()) {
            ASSERT_EQ(Sent().size(), m_nServed + 1) << "two requests in flight";
            const std::string reply = server.ReplyTo(Sent()[m_nServed++]);
            ASSERT_TRUE(factory.Receive(reply + '\0' + behind(reply)));
        }
        EXPECT_FALSE(conn.m_bBusy);
        EXPECT_FALSE(conn.m_bTransmitting);
        EXPECT_TRUE(conn.RequestInFlight().IsNone());
    }
    static std::string Twice(const std::string& reply) { return reply + '\0'; }
    static std::string Nothing(const std::string&) { return std::string(); }

    // Every submitted link carries the job the server made for its URL.
    void ExpectOwnJobs() {
        for (const auto& link : host.links) {
            SCOPED_TRACE(link->URL());
            if (link->m_iReget == 0 && link->Status() == "reget") continue;
            ASSERT_TRUE(server.jobs.count(std::string(link->URL())));
            EXPECT_EQ(link->m_iID, server.jobs[std::string(link->URL())]);
        }
    }
    std::size_t RequestsSent() const { return factory.AllSent().size(); }

    ScriptedServer server;
    // Requests answered so far; the login is answered by LogIn.
    std::size_t m_nServed = 1;
};

TEST_F(ReplyMatchingTest, SubmissionBatchWithEveryReplyTwice) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2", "downloading", 42).m_iReget = 1;
    host.AddLink("http://a/3");
    host.AddLink("http://a/4");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    Serve(Twice);
    EXPECT_EQ(RequestsSent(), 5u) << "the login and one request per link";
    EXPECT_EQ(Sent()[2], "REGET 42\0"s);
    EXPECT_EQ(host.links[1]->m_iID, 42);
    EXPECT_EQ(host.links[1]->Status(), "reget");
    ExpectOwnJobs();
    for (int i : {0, 2, 3}) EXPECT_EQ(host.links[i]->Status(), "downloading");
    EXPECT_EQ(host.incoming.size(), 8u) << "each copy is echoed";
    EXPECT_EQ(server.jobs.size(), 3u) << "no job orphaned";
    EXPECT_EQ(conn.m_iActual, 4);
}

TEST_F(ReplyMatchingTest, StatusBatchWithEveryReplyTwice) {
    LogIn();
    for (int i = 0; i < 4; ++i) host.AddLink("http://a/" + std::to_string(i));
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    Serve(Nothing);
    host.links[2]->SetStatus("finished");
    host.updated.clear();

    conn.SendCommand(CServerConnection::kStatusBatch, "");
    Serve(Twice);
    EXPECT_EQ(RequestsSent(), 1u + 4 + 3);
    for (int i : {0, 1, 3}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.links[i]->m_iSize, host.links[i]->m_iID * 100);
    }
    EXPECT_EQ(host.links[2]->m_iSize, 0);
    EXPECT_EQ(host.updated, (std::vector<int>{0, 1, 3}));
    ExpectOwnJobs();
}

// A reply that came with LOGIN OK was sent before the batch's first GET could be seen.
struct BehindLoginCase {
    const char* name;
    std::string reply;
};

class BehindLoginTable : public ReplyMatchingTest,
                         public ::testing::WithParamInterface<BehindLoginCase> {};

TEST_P(BehindLoginTable, AnswersNoRequestOfTheBatch) {
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    ASSERT_TRUE(conn.OpenConnection());
    ASSERT_TRUE(factory.Connected());
    ASSERT_TRUE(factory.Receive("LOGIN OK\0"s + GetParam().reply + '\0'));
    ASSERT_EQ(Sent().size(), 2u);
    EXPECT_EQ(host.incoming, std::vector<std::string>{GetParam().reply});
    EXPECT_EQ(host.links[0]->m_iID, 0);
    EXPECT_TRUE(conn.m_bTransmitting);
    Serve(Nothing);
    ExpectOwnJobs();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Mit Server verbunden");
}

INSTANTIATE_TEST_SUITE_P(Replies, BehindLoginTable,
                         ::testing::Values(BehindLoginCase{"SecondLoginOk", "LOGIN OK"},
                                           BehindLoginCase{"StrayGet", "GET 77 finished \"old\""},
                                           BehindLoginCase{"Error", "ERROR \"busy\""},
                                           BehindLoginCase{"Var", "VAR 1 2 3 4"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A GET reply cut at the bound: its first piece answers, its rest (even one that reads like
// a GET reply, arriving after the next GET went out) answers nothing.
TEST_F(ReplyMatchingTest, CutReplysRestAnswersNoGetOfTheBatch) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    const std::string start = "GET 1 downloading ";
    ASSERT_TRUE(
        factory.Receive(start + std::string(CServerConnection::kMaxReplySize - start.size(), 'x')));
    EXPECT_EQ(host.links[0]->m_iID, 1);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent().back(), "GET \"http://a/2\" 6 305 \"C:\\dl\"\0"s);

    ASSERT_TRUE(factory.Receive("GET 77 finished x\0"s));
    EXPECT_EQ(host.incoming.back(), "GET 77 finished x");
    EXPECT_EQ(host.links[1]->m_iID, 0);
    EXPECT_EQ(host.links[1]->Status(), "local");
    EXPECT_TRUE(conn.m_bBusy);
    EXPECT_TRUE(conn.m_bTransmitting);
    EXPECT_EQ(Sent().size(), 3u);

    ASSERT_TRUE(factory.Receive("GET 2 downloading x\0"s));
    EXPECT_EQ(host.links[1]->m_iID, 2);
    EXPECT_FALSE(conn.m_bTransmitting);
}

TEST_F(ReplyMatchingTest, CutReplysRestKeepsTheGateOfTheNextCommand) {
    LogIn();
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    ASSERT_TRUE(factory.Receive("ERROR " + std::string(CServerConnection::kMaxReplySize, 'e')));
    EXPECT_FALSE(conn.m_bBusy);
    conn.SendCommand(CServerConnection::kCommand, "USERS");
    ASSERT_EQ(Sent().back(), "USERS\0"s);

    ASSERT_TRUE(factory.Receive("eeee\0"s));
    EXPECT_EQ(host.incoming.size(), 2u);
    EXPECT_TRUE(conn.m_bBusy);
    conn.SendCommand(CServerConnection::kCommand, "VERSION");
    EXPECT_EQ(Sent().back(), "USERS\0"s) << "USERS is still unanswered";

    ASSERT_TRUE(factory.Receive("USERS anna\0"s));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "anna\n");
}

// Replies nobody asked for while nothing is outstanding: echoed, and nothing else. The server
// repeats each one, as one that sends VAR unasked 5,000 times a second would.
struct UnaskedCase {
    std::string name;
    std::string reply;
};

const UnaskedCase kUnaskedReplies[] = {
    {"Var", "VAR 1 2 3 4"},
    {"Users", "USERS anna bert"},
    {"Version", "VERSION Kavex-Server 2.0"},
    {"Get", "GET 99 finished \"no error\""},
    {"Reget", "REGET 99 reget \"no error\""},
    // a job no link carries, and the one the second link carries
    {"StatusOfAnotherJob", "STATUS 99 \"f\" 100% 10 finished \"no error\""},
    {"StatusOfTheSecondLink", "STATUS 8 \"f\" 100% 10 finished \"no error\""},
};

class UnaskedReplyTable : public ReplyMatchingTest,
                          public ::testing::WithParamInterface<UnaskedCase> {
protected:
    // Two submitted links and one to submit; the batch has gone through the first two.
    void SetUpLinks() {
        LogIn();
        host.AddLink("http://a/1", "downloading", 7);
        host.AddLink("http://a/2", "downloading", 8);
        host.AddLink("http://a/3");
        conn.m_iActual = 2;
    }
    // The reply 50 times in one read.
    void ReceiveFiftyTimes() {
        std::string read;
        for (int i = 0; i < 50; ++i) read += GetParam().reply + '\0';
        ASSERT_TRUE(factory.Receive(read));
        EXPECT_EQ(host.incoming, std::vector<std::string>(50, GetParam().reply));
    }
    void ExpectLinksUntouched(bool secondToo = true) {
        EXPECT_EQ(host.links[0]->m_iID, 7);
        EXPECT_EQ(host.links[0]->m_iSize, 0);
        EXPECT_EQ(host.links[0]->Status(), "downloading");
        if (secondToo) {
            EXPECT_EQ(host.links[1]->Status(), "downloading");
        }
        EXPECT_EQ(host.links[2]->m_iID, 0);
        EXPECT_EQ(host.links[2]->Status(), "local");
    }
};

TEST_P(UnaskedReplyTable, WhileIdleIsEchoedAndDoesNothingElse) {
    SetUpLinks();
    const std::size_t sent = Sent().size();
    ReceiveFiftyTimes();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.updated.empty());
    ExpectLinksUntouched();
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 2);
    EXPECT_EQ(conn.m_iUpdate, 0);
    EXPECT_TRUE(conn.RequestInFlight().IsNone());
    EXPECT_TRUE(conn.m_bLoggedIn);
}

// The same replies while a request is out: the first of them, whatever its keyword or job
// ID, is that request's answer (the server answers in order), and the 49 copies that came
// with it in the same read answer nothing.
TEST_P(UnaskedReplyTable, WhileAGetIsOutTheFirstIsItsAnswerAndStopsTheBatch) {
    SetUpLinks();
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_EQ(Sent().back(), "GET \"http://a/3\" 6 305 \"C:\\dl\"\0"s);
    const std::size_t sent = Sent().size();
    ReceiveFiftyTimes();
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(Sent().size(), sent);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    ASSERT_FALSE(host.activity.empty());
    if (GetParam().name == "Get") {
        // The GET reply the request awaits: the link takes its job, once.
        EXPECT_EQ(host.updated, std::vector<int>{2});
        EXPECT_EQ(host.links[2]->m_iID, 99);
        EXPECT_EQ(conn.m_iActual, 3);
        EXPECT_EQ(host.activity.back().m_eState, CActivityReport::EState::Completed);
        return;
    }
    // No GET reply: the server refused the link, and nothing more is sent.
    EXPECT_TRUE(host.updated.empty());
    ExpectLinksUntouched();
    EXPECT_EQ(conn.m_iActual, 2);
    EXPECT_EQ(host.activity.back().m_eState, CActivityReport::EState::Refused);
    EXPECT_EQ(host.activity.back().m_strLink, "http://a/3");
    EXPECT_EQ(host.activity.back().m_strAnswer, GetParam().reply);
}

TEST_P(UnaskedReplyTable, WhileAStatusIsOutTheFirstEndsItsLinksStep) {
    SetUpLinks();
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_EQ(Sent().back(), "STATUS 7\0"s);
    ReceiveFiftyTimes();
    // No report on job 7: the first link keeps what it showed, and the batch goes on with
    // the second, which the STATUS 8 copies (sent before its request) do not reach.
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.updated.empty());
    ExpectLinksUntouched();
    EXPECT_EQ(Sent().back(), "STATUS 8\0"s);
    EXPECT_EQ(conn.m_iUpdate, 1);
    EXPECT_TRUE(conn.m_bTransmitting);
    EXPECT_EQ(conn.RequestInFlight().m_eKind, ERequest::Status);
    EXPECT_EQ(conn.RequestInFlight().m_iJobID, 8);
}

TEST_P(UnaskedReplyTable, WhileACommandIsOutTheFirstIsItsAnswer) {
    SetUpLinks();
    conn.SendCommand(CServerConnection::kCommand, "LGET \"http://a/\" 1 1 6 5 \"\"");
    ReceiveFiftyTimes();
    // The answer acts as its keyword says, once.
    const std::string& name = GetParam().name;
    const std::map<std::string, std::string> titles = {
        {"Var", "Var"}, {"Users", "Users"}, {"Version", "Version"}};
    if (titles.count(name)) {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, titles.at(name));
    } else {
        EXPECT_TRUE(host.boxes.empty());
    }
    if (name == "StatusOfTheSecondLink") {
        EXPECT_EQ(host.updated, std::vector<int>{1});
        EXPECT_EQ(host.links[1]->Status(), "finished");
        EXPECT_EQ(host.links[1]->m_iSize, 10);
    } else {
        EXPECT_TRUE(host.updated.empty());
    }
    ExpectLinksUntouched(false);
    EXPECT_FALSE(conn.m_bBusy);
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    EXPECT_EQ(Sent().back(), "VAR\0"s) << "answered: the next command goes out";
}

INSTANTIATE_TEST_SUITE_P(Replies, UnaskedReplyTable, ::testing::ValuesIn(kUnaskedReplies),
                         [](const auto& info) { return info.param.name; });

}  // namespace
