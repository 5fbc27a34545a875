// The reply form of every command, and the login rules, without a socket.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "sim/CommandHandler.h"

namespace {

// Runs commands through the handler with a hand-set clock and compares each reply as exact text.
// The fixture builds a job table and a handler from its options, and a fake with fixed values
// stands in for the running server. All commands of a test share one session and one job table, so
// a login, a started job or a restart shapes the replies that follow. The rows of a case table
// therefore depend on their order, as job numbers are given out one after the other.
class FakeInfo : public ISimServerInfo {
public:
    // The blank in the second name makes USERS show its encoding: "bo b" has to come back as
    // bo%20b, or it would read as two users.
    std::vector<std::string> users{"anna", "bo b"};
    std::vector<std::string> OnlineUsers() const override { return users; }
    int Connections() const override { return 2; }
    // Returning the clock itself lets a row set the uptime: SYSINFO at 3000 ms ends in 3, the
    // whole seconds.
    int64_t UptimeMs(int64_t nowMs) const override { return nowMs; }
};

struct HandlerFixture : ::testing::Test {
    CSimOptions options;
    FakeInfo info;
    std::unique_ptr<CJobTable> jobs;
    std::unique_ptr<CCommandHandler> handler;
    CSimSession session;

    // Set the options before calling this, as the job table takes its settings here. A second call
    // replaces both objects, so earlier jobs are gone, but the session stays as it was.
    void Make() {
        jobs = std::make_unique<CJobTable>(options.m_iDurationMs, options.m_llSize,
                                           options.m_strFailPattern, options.m_strFailText);
        handler = std::make_unique<CCommandHandler>(options, *jobs, info);
    }
    // Hands back only the text. A test that needs to know whether the connection is to be closed
    // calls Handle itself.
    std::string Send(const std::string& command, int64_t now = 0) {
        return handler->Handle(command, session, now).strText;
    }
};

TEST_F(HandlerFixture, EveryCommandAnswersInItsForm) {
    // 1000 bytes in 1000 ms is one byte per millisecond, so job 1 must show 25% and 250 at time
    // 250. Job 2 matches the failure pattern and stops halfway, at 500.
    options.m_iDurationMs = 1000;
    options.m_llSize = 1000;
    Make();
    struct Case {
        const char* command;
        int64_t now;
        const char* reply;
    } cases[] = {
        {"LOGIN anna secret", 0, "LOGIN OK"},
        {"GET \"http://h/dir/file.zip?x=1\" 6 305 \"/tmp\"", 0, "GET 1 downloading \"no error\""},
        {"get \"http://h/fail.bin\" 6 305 \"\"", 0, "GET 2 downloading \"no error\""},
        {"STATUS 1", 250, "STATUS 1 \"file.zip\" 25% 250 downloading \"no error\""},
        {"STATUS 1", 1000, "STATUS 1 \"file.zip\" 100% 1000 finished \"no error\""},
        {"STATUS 2", 600, "STATUS 2 \"fail.bin\" 50% 500 finished \"404 Not Found\""},
        {"STATUS 77", 0, "STATUS 77 \"\" 0% 0 finished \"unknown job\""},
        {"STATUS", 0, "ERROR \"STATUS needs a job id\""},
        {"REGET 1", 1000, "REGET 1 reget \"no error\""},
        {"STATUS 1", 1100, "STATUS 1 \"file.zip\" 10% 100 downloading \"no error\""},
        {"REGET 42", 0, "REGET 42 finished \"unknown job\""},
        {"GET \"\" 6 305 \"\"", 0, "GET 3 finished \"empty URL\""},
        {"GET", 0, "ERROR \"GET needs a URL in double quotes\""},
        {"USERS", 0, "USERS anna bo%20b"},
        {"VERSION", 0, "VERSION Kavex-Server 2.0"},
        {"VAR", 1100, "VAR 1 0 2 2"},
        {"LGET \"http://h/\" html  2 3 4 \"/d\"", 0, "LGET 4 downloading \"no error\""},
        {"STORE /dl file.txt code", 0, "STORE OK \"file.txt\""},
        {"STORE  file.txt code", 0, "STORE OK \"file.txt\""},
        {"STORE   ", 0, "STORE FAILED \"no file name\""},
        {"SYSINFO", 3000, "SYSINFO \"Kavex-Server 2.0 (kavex-sim)\" 4 2 3"},
        {"FROBNICATE", 0, "ERROR \"unknown command\""},
        {"", 0, "ERROR \"empty command\""},
        {"QUIT", 0, "BYE"},
    };
    // Row order matters: REGET at 1000 restarts job 1, so STATUS at 1100 shows 100 bytes again.
    // The GET with an empty URL still uses up number 3, which is why LGET gets 4.
    for (const Case& c : cases) EXPECT_EQ(Send(c.command, c.now), c.reply) << c.command;
}

// --other-ids: a REGET makes a new job for the URL and answers with its ID; a STATUS reports
// on the job asked about under another ID.
TEST_F(HandlerFixture, OtherIdsAnswerRegetWithANewJobAndStatusWithAnotherId) {
    options.m_iDurationMs = 1000;
    options.m_llSize = 1000;
    options.m_bOtherIds = true;
    Make();
    struct Case {
        const char* command;
        int64_t now;
        const char* reply;
    } cases[] = {
        {"LOGIN anna secret", 0, "LOGIN OK"},
        {"GET \"http://h/a.iso\" 6 305 \"/tmp\"", 0, "GET 1 downloading \"no error\""},
        {"STATUS 1", 500, "STATUS 1001 \"a.iso\" 50% 500 downloading \"no error\""},
        {"REGET 1", 600, "REGET 2 reget \"no error\""},
        {"STATUS 2", 700, "STATUS 1002 \"a.iso\" 10% 100 downloading \"no error\""},
        {"REGET 9", 0, "REGET 9 finished \"unknown job\""},
    };
    // The new job 2 starts at 600, so at 700 it has 100 bytes. STATUS answers with the asked
    // number plus 1000, here 1002.
    for (const Case& c : cases) EXPECT_EQ(Send(c.command, c.now), c.reply) << c.command;
    // One job from GET and one from REGET 1; the refused REGET 9 must not add a third.
    EXPECT_EQ(jobs->Size(), 2u);
}

TEST_F(HandlerFixture, ByeClosesAndTextsInRepliesStayOneWord) {
    Make();
    Send("LOGIN a b");
    const CSimReply bye = handler->Handle("bye", session, 0);
    EXPECT_EQ(bye.strText, "BYE");
    EXPECT_TRUE(bye.bClose);
    EXPECT_FALSE(handler->Handle("VERSION", session, 0).bClose);

    // A file name with a quote or line break must not end the quoted word early.
    Send("GET \"http://h/a\"b\" 6 305 \"\"");  // the quote ends the URL at http://h/a
    // This is job 2, since the GET before it took number 1. The %22 already in the URL stays as it
    // is, while the raw CR and LF become %0D and %0A.
    Send("GET \"http://h/x%22\ry\n\" 6 305 \"\"");
    EXPECT_EQ(Send("STATUS 2"), "STATUS 2 \"x%22%0Dy%0A\" 0% 0 downloading \"no error\"");
}

TEST_F(HandlerFixture, LoginIsCheckedOnlyWhenCredentialsAreSet) {
    Make();
    // Even with no credentials set, a LOGIN has to come before other commands; only its contents
    // go unchecked.
    EXPECT_EQ(Send("VAR"), "ERROR \"not logged in: send LOGIN <user> <password> first\"");
    EXPECT_EQ(Send("LOGIN  "), "LOGIN OK");  // empty user and password, as the client sends them
    EXPECT_TRUE(session.bLoggedIn);

    options.m_bCheckLogin = true;
    options.m_strUser = "anna";
    options.m_strPassword = "pass word";
    Make();
    // The session is still logged in from the first half, which would hide a missing check in the
    // second row.
    session = {};
    // The password is everything after the blank that follows the user, so "pass word" fits, while
    // a trailing blank makes it wrong. User names are compared with case, the command word
    // without.
    struct Case {
        const char* command;
        const char* reply;
        bool loggedIn;
    } cases[] = {
        {"LOGIN anna pass", "LOGIN FAILED", false},
        {"VERSION", "ERROR \"not logged in: send LOGIN <user> <password> first\"", false},
        {"LOGIN Anna pass word", "LOGIN FAILED", false},
        {"LOGIN anna pass word ", "LOGIN FAILED", false},
        {"LOGIN anna", "LOGIN FAILED", false},
        {"login anna pass word", "LOGIN OK", true},
        {"VERSION", "VERSION Kavex-Server 2.0", true},
        {"LOGIN anna wrong", "LOGIN FAILED", false},  // a failed new login logs out
        {"VERSION", "ERROR \"not logged in: send LOGIN <user> <password> first\"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Send(c.command), c.reply) << c.command;
        EXPECT_EQ(session.bLoggedIn, c.loggedIn) << c.command;
    }
    // The failed login in the table must clear the name as well as the flag.
    EXPECT_EQ(session.strUser, "");
}

TEST(CommandHandlerText, LogLinesHideThePasswordAndGarbageIsNoReply) {
    EXPECT_EQ(CCommandHandler::ForLog("LOGIN anna geheim 123"), "LOGIN anna ***");
    // Two blanks mean an empty user, so the word after them is the password and has to be hidden.
    EXPECT_EQ(CCommandHandler::ForLog("login  geheim"), "LOGIN  ***");
    EXPECT_EQ(CCommandHandler::ForLog("STATUS 3"), "STATUS 3");
    std::string user, password;
    CCommandHandler::SplitLogin("LOGIN a b c", user, password);
    EXPECT_EQ(user, "a");
    EXPECT_EQ(password, "b c");

    const std::string garbage = CCommandHandler::Garbage();
    // A zero byte ends a reply on the wire, so one inside the garbage would split it into two.
    EXPECT_EQ(garbage.find('\0'), std::string::npos);
    EXPECT_FALSE(garbage.empty());
    // The cast is needed because isalpha is undefined for negative char values, which bytes above
    // 127 can give.
    EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(garbage[0])));
}

}  // namespace
