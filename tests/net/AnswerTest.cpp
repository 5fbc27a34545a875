// What each answer does to its batch: a REGET answered with a new job ID, a STATUS answered
// for another job (or for job 0), an error text in the middle of a status batch and of a
// submission batch, a command answered with another keyword, and the replies that answer
// nothing (a late repeat of the STATUS answer before, the rest of a cut reply).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

using EState = CActivityReport::EState;
using EWork = CActivityReport::EWork;

class AnswerTest : public ConnectionFixture {
protected:
    void Reply(const std::string& text) { ASSERT_TRUE(factory.Receive(text + '\0')); }
    // Links already submitted, one per job ID, all "downloading"; the submission batch has
    // gone through them.
    void Submitted(const std::vector<int>& ids) {
        for (int id : ids) host.AddLink("http://a/" + std::to_string(id), "downloading", id);
        conn.m_iActual = static_cast<int>(host.links.size());
    }
    static std::string StatusOf(int id, int size, const char* state = "downloading") {
        return "STATUS " + std::to_string(id) + " \"f\" 10% " + std::to_string(size) + " " + state +
               " \"no error\"";
    }
    const CActivityReport& LastActivity() {
        static const CActivityReport kNone;
        EXPECT_FALSE(host.activity.empty());
        return host.activity.empty() ? kNone : host.activity.back();
    }
};

TEST_F(AnswerTest, RegetAnsweredWithANewIdGivesTheLinkThatIdAndTheBatchGoesOn) {
    LogIn();
    host.AddLink("http://a/1", "finished", 42).m_iReget = 1;
    host.AddLink("http://a/2");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_EQ(Sent().back(), "REGET 42\0"s);
    Reply("REGET 77 reget \"no error\"");
    EXPECT_EQ(host.links[0]->m_iID, 77);
    EXPECT_EQ(host.links[0]->m_iReget, 0) << "the mark is cleared, so no later login sends it";
    EXPECT_EQ(host.links[0]->Status(), "reget");
    EXPECT_EQ(host.links[0]->Error(), "no error");
    ASSERT_EQ(Sent().back(), "GET \"http://a/2\" 6 305 \"C:\\dl\"\0"s);
    Reply("GET 78 downloading \"no error\"");
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 2);
    EXPECT_EQ(LastActivity().m_eState, EState::Completed);
    EXPECT_EQ(LastActivity().m_iDone, 2);

    // The next submission sends nothing for either link.
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_FALSE(conn.m_bTransmitting);
}

// A server that answers STATUS for another job, or that no longer knows the job and answers
// for job 0: the link's step ends, the link keeps its own ID and what it showed, the reply is
// echoed, and the batch goes on to its end.
class OtherJobTable : public AnswerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OtherJobTable, EndsTheLinksStepAndTheBatchGoesOn) {
    LogIn();
    Submitted({7, 8});
    host.AddLink("http://a/9", "finished", 9);  // after the batch: not polled
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_EQ(Sent().back(), "STATUS 7\0"s);
    Reply(GetParam());
    EXPECT_EQ(host.incoming.back(), GetParam());
    EXPECT_EQ(host.links[0]->m_iID, 7);
    EXPECT_EQ(host.links[0]->Status(), "downloading");
    EXPECT_EQ(host.links[0]->m_iSize, 0);
    EXPECT_TRUE(host.updated.empty());
    EXPECT_TRUE(host.finished.empty());
    ASSERT_EQ(Sent().back(), "STATUS 8\0"s);
    Reply(StatusOf(8, 800));
    EXPECT_EQ(host.links[1]->m_iSize, 800);
    EXPECT_EQ(host.updated, std::vector<int>{1});
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(LastActivity().m_eState, EState::Completed);
    EXPECT_EQ(LastActivity().m_iDone, 2);
    EXPECT_EQ(LastActivity().m_iUnreported, 1);
}

INSTANTIATE_TEST_SUITE_P(Replies, OtherJobTable,
                         ::testing::Values("STATUS 99 \"f\" 100% 10 finished \"no error\"",
                                           "STATUS 0 \"\" 0% 0 finished \"unknown job\"",
                                           "STATUS 8 \"f\" 100% 10 finished \"no error\""));

TEST_F(AnswerTest, StatusBatchOverAnErrorAnswerInTheMiddleReachesTheEnd) {
    LogIn();
    Submitted({1, 2, 3, 4, 5});
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(Sent().back(), "STATUS " + std::to_string(id) + '\0');
        Reply(id == 3 ? "ERROR \"job table locked\"" : StatusOf(id, id * 100));
    }
    EXPECT_EQ(host.updated, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(host.links[2]->m_iSize, 0);
    EXPECT_EQ(host.links[2]->Status(), "downloading");
    EXPECT_EQ(host.links[4]->m_iSize, 500);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iUpdate, 5);
    EXPECT_EQ(LastActivity().m_eWork, EWork::Status);
    EXPECT_EQ(LastActivity().m_eState, EState::Completed);
    EXPECT_EQ(LastActivity().m_iDone, 5);
    EXPECT_EQ(LastActivity().m_iTotal, 5);
    EXPECT_EQ(LastActivity().m_iUnreported, 1);
    // Every later batch gets past that link the same way.
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    EXPECT_EQ(Sent().back(), "STATUS 1\0"s);
}

TEST_F(AnswerTest, SubmissionBatchStopsAtTheLinkTheServerRefused) {
    LogIn();
    for (int i = 1; i <= 3; ++i) host.AddLink("http://a/" + std::to_string(i));
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    Reply("GET 11 downloading \"no error\"");
    ASSERT_EQ(Sent().back(), "GET \"http://a/2\" 6 305 \"C:\\dl\"\0"s);
    Reply("ERROR \"server full\"");
    EXPECT_EQ(Sent().size(), 3u) << "no GET for the third link";
    EXPECT_EQ(host.links[1]->Status(), "local");
    EXPECT_EQ(host.links[2]->Status(), "local");
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_EQ(conn.m_iActual, 1);
    const CActivityReport& refused = LastActivity();
    EXPECT_EQ(refused.m_eWork, EWork::Submission);
    EXPECT_EQ(refused.m_eState, EState::Refused);
    EXPECT_EQ(refused.m_strLink, "http://a/2");
    EXPECT_EQ(refused.m_strAnswer, "ERROR \"server full\"");
    EXPECT_EQ(refused.m_iDone, 1);
    EXPECT_EQ(refused.m_iTotal, 3);
    // The links the batch reached are polled; the refused one waits for the next submission.
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    EXPECT_EQ(Sent().back(), "STATUS 11\0"s);
}

// A command is answered by the first reply after it, whatever its keyword; the reply acts as
// its own keyword says, and the gate opens for the next command.
struct CommandCase {
    const char* name;
    const char* command;
    const char* reply;
    const char* boxTitle;  // empty: no box
};

class CommandAnswerTable : public AnswerTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandAnswerTable, OpensTheGate) {
    host.AddLink("http://a/5", "downloading", 5);
    LogIn();
    conn.SendCommand(CServerConnection::kCommand, GetParam().command);
    ASSERT_EQ(Sent().back(), GetParam().command + "\0"s);
    Reply(GetParam().reply);
    EXPECT_FALSE(conn.m_bBusy);
    if (*GetParam().boxTitle == '\0') {
        EXPECT_TRUE(host.boxes.empty());
    } else {
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, GetParam().boxTitle);
    }
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    EXPECT_EQ(Sent().back(), "VAR\0"s);
    EXPECT_EQ(LastActivity().m_eState, EState::Running) << "VAR waits";
    EXPECT_EQ(LastActivity().m_strAsked, "VAR");
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandAnswerTable,
    ::testing::Values(CommandCase{"StatAnsweredWithStatus", "STAT 5",
                                  "STATUS 5 \"f\" 100% 10 finished \"no error\"", ""},
                      CommandCase{"LgetAnsweredWithGet", "LGET \"http://a/\" x 1 6 5 \"\"",
                                  "GET 9 downloading \"no error\"", ""},
                      CommandCase{"VarAnsweredWithAnError", "VAR", "ERROR \"busy\"", ""},
                      CommandCase{"UsersAnsweredWithVersion", "USERS", "VERSION Kavex 2.0",
                                  "Version"},
                      CommandCase{"StoreAnsweredWithReget", "STORE a b c", "REGET 5", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerTest, StatAnsweredWithStatusUpdatesTheLinkOfThatJob) {
    host.AddLink("http://a/5", "downloading", 5);
    LogIn();
    conn.SendCommand(CServerConnection::kCommand, "STAT 5");
    Reply("STATUS 5 \"f\" 100% 10 finished \"no error\"");
    EXPECT_EQ(host.links[0]->Status(), "finished");
    EXPECT_EQ(host.links[0]->m_iSize, 10);
    EXPECT_EQ(host.updated, std::vector<int>{0});
}

// A server that sends its STATUS answer again, late, in a read of its own: the repeat names
// the job the request before asked about, so it answers neither the next STATUS of the batch
// nor a command after the batch.
TEST_F(AnswerTest, LateRepeatOfTheStatusAnswerAnswersNothing) {
    LogIn();
    Submitted({7, 8, 9});
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    Reply(StatusOf(7, 70));
    ASSERT_EQ(Sent().back(), "STATUS 8\0"s);
    Reply(StatusOf(7, 71));
    EXPECT_EQ(host.incoming.back(), StatusOf(7, 71));
    EXPECT_EQ(host.links[0]->m_iSize, 70) << "the repeat is applied to nothing";
    EXPECT_EQ(host.updated, std::vector<int>{0});
    EXPECT_EQ(Sent().back(), "STATUS 8\0"s) << "STATUS 8 still waits for its answer";
    EXPECT_EQ(conn.RequestInFlight().m_iJobID, 8);
    Reply(StatusOf(8, 80));
    EXPECT_EQ(host.links[1]->m_iSize, 80);
    Reply(StatusOf(9, 90));
    EXPECT_FALSE(conn.m_bTransmitting);

    conn.SendCommand(CServerConnection::kCommand, "VAR");
    Reply(StatusOf(9, 91));
    EXPECT_TRUE(conn.m_bBusy) << "VAR still waits";
    EXPECT_EQ(host.links[2]->m_iSize, 90);
    Reply("VAR 1 2 3 4");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Var");

    // A STATUS for the same job again is answered by the reply for that job.
    conn.SendCommand(CServerConnection::kCommand, "STATUS 9");
    Reply(StatusOf(9, 92));
    conn.SendCommand(CServerConnection::kCommand, "STATUS 9");
    Reply(StatusOf(9, 93));
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_EQ(host.links[2]->m_iSize, 93);
}

// The rest of a STATUS answer cut at the bound arrives after the next STATUS went out: it is
// no answer to it, even though it reads like one.
TEST_F(AnswerTest, CutStatusAnswersRestAnswersNoStatusOfTheBatch) {
    LogIn();
    Submitted({7, 8});
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    const std::string start = StatusOf(7, 70) + " ";
    ASSERT_TRUE(
        factory.Receive(start + std::string(CServerConnection::kMaxReplySize - start.size(), 'x')));
    EXPECT_EQ(host.links[0]->m_iSize, 70);
    ASSERT_EQ(Sent().back(), "STATUS 8\0"s);
    Reply(StatusOf(8, 1));
    EXPECT_EQ(host.links[1]->m_iSize, 0);
    EXPECT_TRUE(conn.m_bTransmitting);
    Reply(StatusOf(8, 80));
    EXPECT_EQ(host.links[1]->m_iSize, 80);
    EXPECT_FALSE(conn.m_bTransmitting);
}

}  // namespace
