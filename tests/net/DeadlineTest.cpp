// No request waits for ever: one left unanswered for 30 s ends its connection (direct, or
// that request's proxy connection) and the window hears what was asked; answers in time
// keep everything going. And how often a running batch tells how far it has come.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

using EState = CActivityReport::EState;
using EWork = CActivityReport::EWork;

// Read from the connection, so the steps that use it follow a change there. The literals do not:
// the 20000 and 10000 ms steps, the 30 waited seconds and the "30 s" in the debug text hold only
// while the limit is 30,000 ms.
constexpr int kTimeout = CServerConnection::kAnswerTimeoutMs;

// The using-declaration makes the fixture's protected LogIn public. The start functions in the
// table are lambdas outside the class that get a DeadlineTest&, so they could not call it
// otherwise.
class DeadlineTest : public ConnectionFixture {
public:
    using ConnectionFixture::LogIn;

protected:
    // Adds the zero byte that ends a message. Receive returns false once the socket is closed or
    // destroyed, so an answer to an ended connection fails the test; the ASSERT leaves only this
    // helper, not the test that called it.
    void Reply(const std::string& text) { ASSERT_TRUE(factory.Receive(text + '\0')); }
    // Searches all reports since the test began or last cleared host.activity, in the order they
    // came. LogIn clears the boxes but not the activity, so reports made during the login are
    // included.
    std::vector<CActivityReport> Reports(EState state) const {
        std::vector<CActivityReport> found;
        for (const CActivityReport& r : host.activity)
            if (r.m_eState == state) found.push_back(r);
        return found;
    }
};

struct UnansweredCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Starts the request that never gets its answer.
    std::function<void(DeadlineTest&, FakeSocketFactory&, FakeHost&, CServerConnection&)> start;
    // The request as the report must name it, without the closing zero byte. For the login that is
    // the bare word, so neither user nor password shows up in the report.
    std::string asked;
    EWork work;
};

class UnansweredTable : public DeadlineTest,
                        public ::testing::WithParamInterface<UnansweredCase> {};

TEST_P(UnansweredTable, EndsTheConnectionAfterThirtySeconds) {
    const UnansweredCase& c = GetParam();
    c.start(*this, factory, host, conn);
    // Holds the record rather than calling Last() later: it outlives the socket, and the login at
    // the end makes Last() mean another one.
    auto socket = factory.sockets.back();
    const std::size_t statusCalls = host.status.size();
    host.boxes.clear();

    // The fake clock starts at 1000, so a request sent then runs out at 31000. This step stops at
    // 30999, one millisecond short; the next one reaches 31000 and runs the timer.
    clock.Advance(kTimeout - 1);
    EXPECT_TRUE(socket->Live()) << "still within its time";
    EXPECT_TRUE(Reports(EState::NoAnswer).empty());

    clock.Advance(1);
    EXPECT_FALSE(socket->Live()) << "the connection is ended, so no late answer can come";
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_FALSE(conn.m_bLoggedIn);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    EXPECT_TRUE(conn.RequestInFlight().IsNone());
    // A new status call must have come, so a 0 left from earlier cannot pass; the ASSERT also
    // keeps back() off an empty vector.
    ASSERT_GT(host.status.size(), statusCalls);
    EXPECT_EQ(host.status.back(), 0);
    EXPECT_TRUE(host.boxes.empty()) << "the status line says it";
    const std::vector<CActivityReport> noAnswer = Reports(EState::NoAnswer);
    ASSERT_EQ(noAnswer.size(), 1u);
    EXPECT_EQ(noAnswer[0].m_eWork, c.work);
    EXPECT_EQ(noAnswer[0].m_strAsked, c.asked);
    EXPECT_EQ(noAnswer[0].m_iWaitedSeconds, 30);
    EXPECT_FALSE(noAnswer[0].m_bViaProxy);
    EXPECT_FALSE(clock.AnyArmed()) << "nothing is waited for any more";

    // A new login works as ever.
    host.links.clear();
    // The list is emptied first because an accepted login submits the local links by itself, and
    // the Get case leaves two of them behind.
    LogIn();
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    // The s suffix keeps the embedded zero byte in the expected string; a plain literal would be
    // cut off at it.
    EXPECT_EQ(Sent().back(), "VAR\0"s);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, UnansweredTable,
    ::testing::Values(
        UnansweredCase{"Command",
                       [](DeadlineTest& t, FakeSocketFactory&, FakeHost&, CServerConnection& c) {
                           t.LogIn();
                           c.SendCommand(CServerConnection::kCommand, "VAR");
                       },
                       "VAR", EWork::Command},
        UnansweredCase{"Get",
                       [](DeadlineTest& t, FakeSocketFactory&, FakeHost& h, CServerConnection&) {
                           // The links go in before the login, since its acceptance is what sends
                           // the first GET; no SendCommand is needed.
                           h.AddLink("http://a/1");
                           h.AddLink("http://a/2");
                           t.LogIn();
                       },
                       "GET \"http://a/1\"", EWork::Submission},
        UnansweredCase{"Status",
                       [](DeadlineTest& t, FakeSocketFactory&, FakeHost& h, CServerConnection& c) {
                           t.LogIn();
                           h.AddLink("http://a/1", "downloading", 7);
                           // Set by hand to the number of links, because this link was added after
                           // the login and not submitted by a batch.
                           c.m_iActual = 1;
                           c.SendCommand(CServerConnection::kStatusBatch, "");
                       },
                       "STATUS 7", EWork::Status},
        UnansweredCase{"Login",
                       [](DeadlineTest&, FakeSocketFactory& f, FakeHost&, CServerConnection& c) {
                           // LogIn cannot be used here, as it also delivers the answer that has to
                           // stay away.
                           c.OpenConnection();
                           f.Connected();
                       },
                       "LOGIN", EWork::Login}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeadlineTest, TheBatchEndsWithWhereItStood) {
    for (int i = 1; i <= 3; ++i) host.AddLink("http://a/" + std::to_string(i));
    LogIn();
    // Answers the first GET, which sends the second. That one then goes unanswered, so the report
    // names a/2 with 1 of 3 done.
    Reply("GET 1 downloading x");
    clock.Advance(kTimeout);
    const std::vector<CActivityReport> noAnswer = Reports(EState::NoAnswer);
    ASSERT_EQ(noAnswer.size(), 1u);
    EXPECT_EQ(noAnswer[0].m_strAsked, "GET \"http://a/2\"");
    EXPECT_EQ(noAnswer[0].m_iDone, 1);
    EXPECT_EQ(noAnswer[0].m_iTotal, 3);
    // As any close of a logged-in connection: the next login submits from the start again.
    EXPECT_EQ(conn.m_iActual, 0);
    EXPECT_EQ(host.links[1]->Status(), "local");
}

// Each answer comes after 20 s: the batch as a whole takes far longer than 30 s, but no
// request waits that long, so nothing ends.
TEST_F(DeadlineTest, SlowAnswersInTimeKeepTheBatchGoing) {
    LogIn();
    for (int id = 1; id <= 5; ++id)
        host.AddLink("http://a/" + std::to_string(id), "downloading", id);
    conn.m_iActual = 5;
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        // Five waits of 20 s add up to 100 s. A limit on the whole batch, or a timer not started
        // anew for each request, would end the connection in the second round, at 30 s.
        clock.Advance(20000);
        ASSERT_TRUE(factory.Last().Live());
        ASSERT_EQ(Sent().back(), "STATUS " + std::to_string(id) + '\0');
        Reply("STATUS " + std::to_string(id) + " f 1% 1 downloading x");
    }
    EXPECT_FALSE(conn.m_bTransmitting);
    // 300 s without a request: a timer left armed after the last answer would close the socket
    // here.
    clock.Advance(10 * kTimeout);
    EXPECT_TRUE(factory.Last().Live()) << "idle: nothing is awaited";
    EXPECT_TRUE(conn.m_bLoggedIn);
    EXPECT_TRUE(Reports(EState::NoAnswer).empty());
}

TEST_F(DeadlineTest, ARefusedLoginWaitsForTheUserNotForTheClock) {
    ASSERT_TRUE(conn.OpenConnection());
    ASSERT_TRUE(factory.Connected());
    // A refusal is an answer too, so it ends the login's wait; the connection stays open through
    // the following 90 s.
    Reply("LOGIN FAILED");
    clock.Advance(3 * kTimeout);
    EXPECT_TRUE(factory.Last().Live());
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_TRUE(Reports(EState::NoAnswer).empty());
}

// Through the proxy: the request's own connection is closed, the batch stops, and the next
// request opens a connection of its own as always.
TEST_F(DeadlineTest, ProxyRequestUnansweredClosesItsConnection) {
    host.data.m_bProxy = 1;
    host.AddLink("http://a/1");
    host.AddLink("http://a/2");
    // Needs neither OpenConnection nor a login: the request creates its own socket and goes out
    // once that is connected.
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_TRUE(factory.Connected());
    auto socket = factory.sockets.back();
    clock.Advance(kTimeout);
    EXPECT_FALSE(socket->Live());
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    const std::vector<CActivityReport> noAnswer = Reports(EState::NoAnswer);
    ASSERT_EQ(noAnswer.size(), 1u);
    EXPECT_TRUE(noAnswer[0].m_bViaProxy);
    EXPECT_EQ(noAnswer[0].m_strAsked, "GET \"http://a/1\"");
    EXPECT_EQ(host.links[0]->Status(), "local");

    conn.SendCommand(CServerConnection::kCommand, "VAR");
    // The second socket is only created, not connected, so this shows that a new connection is
    // begun, not that VAR was sent.
    EXPECT_EQ(factory.sockets.size(), 2u);
    EXPECT_TRUE(factory.Last().Live());
}

// After a list reset, the request of the old list still awaits its answer: its time counts,
// and when it runs out the connection ends, the new batch with it.
TEST_F(DeadlineTest, RequestOfAListSinceResetStillEndsTheConnection) {
    host.AddLink("http://a/1");
    LogIn();
    clock.Advance(20000);
    host.links.clear();
    conn.ResetBatch(0);
    EXPECT_EQ(host.activity.back().m_eState, EState::ListReset);
    host.AddLink("http://b/1");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    // GET a/1 has now waited 20 + 10 = 30 s, but the new batch only 10 s. If the reset or the new
    // batch restarted the time, the socket would still be live.
    clock.Advance(10000);
    EXPECT_FALSE(factory.Last().Live());
    const std::vector<CActivityReport> noAnswer = Reports(EState::NoAnswer);
    ASSERT_EQ(noAnswer.size(), 1u);
    // The link itself is gone from the list by now, so the request's text has to be kept apart
    // from it.
    EXPECT_EQ(noAnswer[0].m_strAsked, "GET \"http://a/1\"");
    EXPECT_EQ(noAnswer[0].m_eWork, EWork::Submission);
}

TEST_F(DeadlineTest, DebugShowsTheRequestInFlightAndHowLongItHasWaited) {
    LogIn();
    // Checks how the newest box begins (rfind at position 0 looks only there) and returns the part
    // from "Anfrage" on. If that part is missing, substr throws and the test fails.
    auto dump = [&] {
        conn.DumpMode(1);
        const std::string text = host.boxes.back().text;
        const std::string first = "Mode: \r\nm_bBusy: ";
        EXPECT_EQ(text.rfind(first, 0), 0u) << text;
        return text.substr(text.find("\r\nAnfrage: "));
    };
    EXPECT_EQ(dump(), "\r\nAnfrage: keine");
    conn.SendCommand(CServerConnection::kCommand, "VAR");
    // 12,345 ms must read as 12,3 s. Rounding and cutting off give the same here, so the test does
    // not settle which is used.
    clock.Advance(12345);
    EXPECT_EQ(dump(),
              "\r\nAnfrage: VAR - wartet seit 12,3 s auf die Antwort (nach 30 s wird die "
              "Verbindung beendet)");
    host.links.clear();
    conn.ResetBatch(0);
    // The clock has not moved, so the wait still reads 12,3 s and only the note on the reset is
    // new. The literal is split after \xFC because the following c is a hex digit and would be
    // taken into the escape.
    EXPECT_EQ(dump(),
              "\r\nAnfrage: VAR - wartet seit 12,3 s auf die Antwort (nach 30 s wird die "
              "Verbindung beendet), die Liste wurde seither zur\xFC"
              "ckgesetzt");
    Reply("VAR 1 2 3 4");
    EXPECT_EQ(dump(), "\r\nAnfrage: keine");
}

// A running batch tells how far it has come when it starts and then at most every 250 ms;
// its end is always told. Here each answer takes 100 ms.
TEST_F(DeadlineTest, ProgressIsToldAtMostFourTimesASecond) {
    LogIn();
    for (int id = 1; id <= 10; ++id)
        host.AddLink("http://a/" + std::to_string(id), "downloading", id);
    host.AddLink("http://a/done", "finished", 11);
    // Counts the finished link as well: 11 links are in the range, yet only 10 need a request.
    conn.m_iActual = 11;
    // Drops the reports of the login, which would otherwise mix with those of the batch.
    host.activity.clear();
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    for (int id = 1; id <= 10; ++id) {
        clock.Advance(100);
        Reply("STATUS " + std::to_string(id) + " f 1% 1 downloading x");
    }
    std::vector<int> running;
    for (const CActivityReport& r : Reports(EState::Running)) {
        EXPECT_EQ(r.m_eWork, EWork::Status);
        EXPECT_EQ(r.m_iTotal, 10) << "the finished link needs no request";
        running.push_back(r.m_iDone);
    }
    // Told at the start with 0 done. The answers at 100 and 200 ms come too soon, the one at 300
    // ms tells 3, and then 600 and 900 ms tell 6 and 9. The tenth comes 100 ms after the last
    // report and is told as Completed instead.
    EXPECT_EQ(running, (std::vector<int>{0, 3, 6, 9}));
    ASSERT_EQ(host.activity.back().m_eState, EState::Completed);
    EXPECT_EQ(host.activity.back().m_iDone, 10);
    EXPECT_EQ(host.activity.back().m_iTotal, 10);
}

TEST_F(DeadlineTest, LinksAppendedDuringTheSubmissionJoinItsTotal) {
    LogIn();
    host.AddLink("http://a/1");
    host.AddLink("http://a/2", "finished", 2);
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    // The finished link is left out of the total, so the batch starts with one request to make.
    ASSERT_EQ(host.activity.back().m_iTotal, 1);
    host.AddLink("http://a/3");
    host.AddLink("http://a/4");
    Reply("GET 1 downloading x");
    Reply("GET 3 downloading x");
    // The first two answers came with no time passed, so they told nothing. After a full interval
    // the third is told as Running with 3 of 3, and Completed still follows.
    clock.Advance(CServerConnection::kProgressIntervalMs);
    Reply("GET 4 downloading x");
    const std::vector<CActivityReport> running = Reports(EState::Running);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[1].m_iDone, 3);
    EXPECT_EQ(running[1].m_iTotal, 3);
    EXPECT_EQ(host.activity.back().m_eState, EState::Completed);
    EXPECT_EQ(host.activity.back().m_iDone, 3);
}

// A batch with nothing to send, and a command: the command tells that it waits and when that
// is over; the empty batch says nothing.
TEST_F(DeadlineTest, ACommandTellsItsWaitAnEmptyBatchNothing) {
    LogIn();
    host.activity.clear();
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    // Checked before the command is sent, so a report from either empty batch cannot be mistaken
    // for the command's own.
    EXPECT_TRUE(host.activity.empty());
    conn.SendCommand(CServerConnection::kCommand, "VERSION");
    ASSERT_EQ(host.activity.size(), 1u);
    EXPECT_EQ(host.activity[0].m_eWork, EWork::Command);
    EXPECT_EQ(host.activity[0].m_eState, EState::Running);
    EXPECT_EQ(host.activity[0].m_strAsked, "VERSION");
    Reply("VERSION Kavex 2.0");
    ASSERT_EQ(host.activity.size(), 2u);
    EXPECT_EQ(host.activity[1].m_eState, EState::Completed);
}

}  // namespace
