// The status line: every text it can show, made from its record in one place, and the main
// window on a scripted server showing a batch's progress and end, a refusal that stops the
// submission, and a request that is never answered (the test's clock runs out its 30 s).
#include <QPushButton>

#include "ConnectedWindowFixture.h"
#include "app/StatusLine.h"
#include "app/UiText.h"

namespace {

using EState = CActivityReport::EState;
using EWork = CActivityReport::EWork;

// Sets only the four fields every case needs; the rest keep the defaults of CActivityReport, and a
// case that needs more of them goes through With. Commands and logins pass 0 of 0, since their
// texts show no count.
CActivityReport Batch(EWork work, EState state, int done, int total) {
    CActivityReport r;
    r.m_eWork = work;
    r.m_eState = state;
    r.m_iDone = done;
    r.m_iTotal = total;
    return r;
}

// One row of the table: a report and the whole line expected for it. The name becomes the last
// part of the test's name, so googletest needs it to be unique and made of letters, digits or
// underscores.
struct TextCase {
    const char* name;
    CActivityReport report;
    std::string text;  // UTF-8
};

// Takes the report by value and returns the changed copy, so a row can be written as one
// expression inside Values and a shared report passed in would stay as it was.
CActivityReport With(CActivityReport r, const std::function<void(CActivityReport&)>& change) {
    change(r);
    return r;
}

class StatusLineTextTable : public ::testing::TestWithParam<TextCase> {};

// Each row gets a fresh line. The time is handed in as text, so the expected strings can hold it
// literally; the rows still running do not show it.
TEST_P(StatusLineTextTable, SaysWhatTheConnectionDoes) {
    CStatusLine line;
    // Set before the report is taken: a real change of the connection afterwards would replace the
    // report's text, as the test of the record below shows.
    line.SetConnection(CStatusLine::EConnection::kConnected);
    line.Take(GetParam().report, "14:03:12");
    EXPECT_EQ(line.Text(), UiText::Text(GetParam().text.c_str()));
}

// Both numbers reach a thousand, so both must come out with a dot: 1.234 and 40.000. kStatus stays
// below that and shows plain digits.
const CActivityReport kSubmit = Batch(EWork::Submission, EState::Running, 1234, 40000);
const CActivityReport kStatus = Batch(EWork::Status, EState::Running, 56, 300);

// The numbers sit at the edges of the grouping: 999 stays plain while 1000000 takes two dots. In
// the last row the request is 106 characters long; the 6 of LGET, blank and quote plus 74 of the
// letters make the 80 that are kept, and the ellipsis comes on top of them.
INSTANTIATE_TEST_SUITE_P(
    Texts, StatusLineTextTable,
    ::testing::Values(
        TextCase{"SubmissionRunning", kSubmit, "Sende Links: 1.234 von 40.000"},
        TextCase{"StatusRunning", kStatus, "Status: 56 von 300"},
        TextCase{"Millions", Batch(EWork::Status, EState::Running, 999, 1000000),
                 "Status: 999 von 1.000.000"},
        TextCase{"SubmissionCompleted", Batch(EWork::Submission, EState::Completed, 40000, 40000),
                 "Sende Links beendet um 14:03:12: 40.000 von 40.000"},
        TextCase{"StatusCompletedWithUnreported",
                 With(Batch(EWork::Status, EState::Completed, 300, 300),
                      [](CActivityReport& r) { r.m_iUnreported = 2; }),
                 "Status beendet um 14:03:12: 300 von 300, davon 2 ohne Statusmeldung"},
        TextCase{"Refused",
                 With(Batch(EWork::Submission, EState::Refused, 56, 40000),
                      [](CActivityReport& r) {
                          r.m_strLink = "http://a.example/x.iso";
                          // The answer ends in a line break and the expected text in a blank: the
                          // break is replaced, which keeps the status line on one line.
                          r.m_strAnswer = "ERROR \"server full\"\n";
                      }),
                 "Sende Links abgebrochen um 14:03:12 nach 56 von 40.000: der Server lehnt "
                 "http://a.example/x.iso ab: ERROR \"server full\" "},
        TextCase{"BatchWithoutAnswer",
                 With(Batch(EWork::Status, EState::NoAnswer, 56, 300),
                      [](CActivityReport& r) {
                          r.m_strAsked = "STATUS 7";
                          r.m_iWaitedSeconds = 30;
                      }),
                 "Status abgebrochen um 14:03:12 nach 56 von 300: keine Antwort des Servers auf "
                 "„STATUS 7“ in 30 s, Verbindung getrennt"},
        TextCase{"ProxyBatchWithoutAnswer",
                 With(Batch(EWork::Submission, EState::NoAnswer, 0, 2),
                      [](CActivityReport& r) {
                          r.m_strAsked = "GET \"http://a/1\"";
                          r.m_iWaitedSeconds = 30;
                          // Changes two places in the text: who did not answer, and that the proxy
                          // connection was closed instead of the connection being cut.
                          r.m_bViaProxy = true;
                      }),
                 "Sende Links abgebrochen um 14:03:12 nach 0 von 2: keine Antwort des Proxys auf "
                 "„GET \"http://a/1\"“ in 30 s, Proxy-Verbindung geschlossen"},
        TextCase{"CommandWithoutAnswer",
                 With(Batch(EWork::Command, EState::NoAnswer, 0, 0),
                      [](CActivityReport& r) {
                          // Without a batch there is no "abgebrochen ... nach" part; the text
                          // starts with the missing answer and the time moves to the end, in
                          // brackets.
                          r.m_strAsked = "VAR";
                          r.m_iWaitedSeconds = 30;
                      }),
                 "Keine Antwort des Servers auf „VAR“ in 30 s, Verbindung getrennt (14:03:12)"},
        TextCase{"LoginWithoutAnswer",
                 With(Batch(EWork::Login, EState::NoAnswer, 0, 0),
                      [](CActivityReport& r) {
                          // Set as for a command, yet the expected text speaks of "die Anmeldung"
                          // and does not quote the request.
                          r.m_strAsked = "LOGIN";
                          r.m_iWaitedSeconds = 30;
                      }),
                 "Keine Antwort des Servers auf die Anmeldung in 30 s, Verbindung getrennt "
                 "(14:03:12)"},
        TextCase{"ConnectionEnded", Batch(EWork::Submission, EState::ConnectionEnded, 2, 5),
                 "Sende Links abgebrochen um 14:03:12 nach 2 von 5: Verbindung beendet"},
        TextCase{"NotSent", Batch(EWork::Status, EState::NotSent, 0, 5),
                 "Status abgebrochen um 14:03:12 nach 0 von 5: Anfrage konnte nicht gesendet "
                 "werden"},
        TextCase{"ListReset", Batch(EWork::Submission, EState::ListReset, 3, 9),
                 "Sende Links abgebrochen um 14:03:12 nach 3 von 9: Liste zurückgesetzt"},
        TextCase{"CommandWaiting",
                 With(Batch(EWork::Command, EState::Running, 0, 0),
                      [](CActivityReport& r) { r.m_strAsked = "LGET \"" + std::string(100, 'u'); }),
                 // cut to 80 characters
                 "Warte auf Antwort des Servers: LGET \"" + std::string(74, 'u') + "…"}),
    [](const auto& info) { return std::string(info.param.name); });

// One line goes through all the steps, so each expectation rests on the calls before it and their
// order matters.
TEST(StatusLine, ARecordOfTheLineItsPartsAndTheirOrder) {
    CStatusLine line;
    EXPECT_EQ(line.Text(), "Nicht verbunden");
    line.SetConnection(CStatusLine::EConnection::kConnected);
    EXPECT_EQ(line.Text(), "Verbunden");
    line.Take(kStatus, "");
    // A command's wait and its end leave the batch's word alone; a waiting keyring comes first.
    CActivityReport over = Batch(EWork::Command, EState::Completed, 0, 0);
    line.Take(over, "14:00:00");
    EXPECT_EQ(line.Text(), "Status: 56 von 300");
    // The flag only covers the batch's text. Once it is cleared the text is there again, without a
    // new report being taken.
    line.m_bWaitingForKeyring = true;
    EXPECT_EQ(line.Text(), UiText::Text("Warte auf den Schlüsselbund …"));
    line.m_bWaitingForKeyring = false;
    // In proxy mode each request's connection ends: no change; a real change takes the word.
    line.SetConnection(CStatusLine::EConnection::kConnected);
    EXPECT_EQ(line.Text(), "Status: 56 von 300");
    line.SetConnection(CStatusLine::EConnection::kNotConnected);
    EXPECT_EQ(line.Text(), "Nicht verbunden");
}

// The window tests play the server by hand: Receive delivers one answer, and m_clock moves the
// time, so the waits of 30 s cost no real time.
class StatusLineWindowTest : public ConnectedWindowTest {
protected:
    // The pattern holds %T where the line shows the time of day, which a test cannot know
    // beforehand. Brackets that belong to the text must be escaped, as in \\(%T\\). It is read as
    // UTF-8 because of the German quotation marks.
    static bool Is(const CMainDialog& w, const char* pattern) {
        return StatusLineIs(w, QString::fromUtf8(pattern));
    }
};

TEST_F(StatusLineWindowTest, TheSubmissionShowsHowFarItIsAndHowItEnded) {
    RunScripted([&](CMainDialog& w) {
        // The links are added before the login, so the login itself starts the submission and the
        // line stands at 0 of 3 right after it.
        for (const char* url : {"http://a.example/1", "http://a.example/2", "http://a.example/3"})
            w.AddLink(url);
        LogIn(w);
        EXPECT_EQ(StatusLine(w), QStringLiteral("Sende Links: 0 von 3"));
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 1 downloading \"no error\"")));
        // Within the quarter second: the line is not written again.
        EXPECT_EQ(StatusLine(w), QStringLiteral("Sende Links: 0 von 3"));
        // Moving the clock alone is not what is checked: the next answer writes the line, which
        // goes from 0 straight to 2 because the first answer was counted but not shown.
        m_clock.Advance(CServerConnection::kProgressIntervalMs);
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 2 downloading \"no error\"")));
        EXPECT_EQ(StatusLine(w), QStringLiteral("Sende Links: 2 von 3"));
        // No time has passed since the last writing, yet the end must show at once: the interval
        // holds back progress, not the final text.
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 3 downloading \"no error\"")));
        EXPECT_TRUE(Is(w, "Sende Links beendet um %T: 3 von 3")) << StatusLine(w).toStdString();

        // Update over an error answer in the middle: the batch reaches its end and says so.
        w.Item<QPushButton>(1022)->click();
        EXPECT_EQ(StatusLine(w), QStringLiteral("Status: 0 von 3"));
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 1 f 5% 5 downloading \"no error\"")));
        // This answer names no link. It stands in second place, between the answers for 1 and 3,
        // and counts as done for link 2: hence 3 of 3 with 1 unreported.
        ASSERT_TRUE(m_sockets.Receive(Msg("ERROR \"job table locked\"")));
        ASSERT_TRUE(m_sockets.Receive(Msg("STATUS 3 f 5% 5 downloading \"no error\"")));
        EXPECT_TRUE(Is(w, "Status beendet um %T: 3 von 3, davon 1 ohne Statusmeldung"))
            << StatusLine(w).toStdString();
        // Rows count from 0. Row 1 is link 2, which keeps the state from its GET answer; row 2 is
        // link 3, whose STATUS answer after the error still reached the right row.
        EXPECT_EQ(Cell(w, 1, 2), QStringLiteral("downloading"));
        EXPECT_EQ(Cell(w, 2, 1), QStringLiteral("5 B"));
        w.close();
    });
}

TEST_F(StatusLineWindowTest, ARefusedLinkStopsTheSubmissionAndTheLineSaysWhich) {
    RunScripted([&](CMainDialog& w) {
        for (const char* url : {"http://a.example/1", "http://b.example/zwei.iso", "http://c/3"})
            w.AddLink(url);
        LogIn(w);
        ASSERT_TRUE(m_sockets.Receive(Msg("GET 1 downloading \"no error\"")));
        // Takes away what was sent up to here, so that the check after the refusal sees only what
        // the refusal itself sets off.
        NewlySent();
        ASSERT_TRUE(m_sockets.Receive(Msg("ERROR \"server full\"")));
        EXPECT_TRUE(NewlySent().empty()) << "nothing more is sent";
        // Only the link accepted before counts, so it is 1 of 3; the refused one is named with the
        // server's answer.
        EXPECT_TRUE(Is(w,
                       "Sende Links abgebrochen um %T nach 1 von 3: der Server lehnt "
                       "http://b.example/zwei.iso ab: ERROR \"server full\""))
            << StatusLine(w).toStdString();
        // The refused link keeps the state of one that was never submitted.
        EXPECT_EQ(Cell(w, 1, 2), QStringLiteral("local"));
        w.close();
    });
}

// The server takes the request and never answers: after 30 s by the test's clock the
// connection is closed and the line says what was asked; the window can log in again.
TEST_F(StatusLineWindowTest, ARequestNeverAnsweredEndsTheConnectionAfterThirtySeconds) {
    // The link already has the id 7, so the update has something to ask for and the request is
    // known to be STATUS 7.
    WriteSubmittedLinks({{"http://a.example/x.iso", 7}});
    RunScripted([&](CMainDialog& w) {
        LogIn(w);
        w.Item<QPushButton>(1022)->click();
        // Only the last message is compared, as the login has sent its own before it.
        ASSERT_EQ(NewlySent().back(), Msg("STATUS 7"));
        EXPECT_EQ(StatusLine(w), QStringLiteral("Status: 0 von 1"));
        // Drops the boxes shown so far; the check further down then proves that the timeout opens
        // none and is told by the status line alone.
        NewBoxes();
        // Checks the limit from both sides: one millisecond before it the socket is still live,
        // and the one that reaches it closes the connection.
        m_clock.Advance(CServerConnection::kAnswerTimeoutMs - 1);
        EXPECT_TRUE(m_sockets.Last().Live());
        m_clock.Advance(1);
        EXPECT_FALSE(m_sockets.Last().Live());
        EXPECT_TRUE(Is(w,
                       "Status abgebrochen um %T nach 0 von 1: keine Antwort des Servers auf "
                       "„STATUS 7“ in 30 s, Verbindung getrennt"))
            << StatusLine(w).toStdString();
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        EXPECT_FALSE(w.m_bConnected);
        EXPECT_TRUE(NewBoxes().empty());

        // A command of the next login that gets no answer either.
        LogIn(w);
        // The new login has replaced the text of the failed batch.
        EXPECT_EQ(StatusLine(w), QStringLiteral("Verbunden"));
        w.MenuAction(40014)->trigger();  // Var
        EXPECT_EQ(StatusLine(w), QStringLiteral("Warte auf Antwort des Servers: VAR"));
        m_clock.Advance(CServerConnection::kAnswerTimeoutMs);
        EXPECT_TRUE(Is(w,
                       "Keine Antwort des Servers auf „VAR“ in 30 s, Verbindung getrennt "
                       "\\(%T\\)"))
            << StatusLine(w).toStdString();
        EXPECT_EQ(w.m_btnConnect->text(), QStringLiteral("Verbinden"));
        w.close();
    });
}

TEST_F(StatusLineWindowTest, AProxyRequestNeverAnsweredClosesItsConnection) {
    CData data;
    // Written before the window runs, so that it starts up in proxy mode.
    data.SetServer("127.0.0.1", 5560, "anna", "", true, "127.0.0.1", 3128);
    WriteSettings(data);
    RunScripted([&](CMainDialog& w) {
        // There is no login here: the request opens its connection itself, and Connected() reports
        // that connection as made.
        w.MenuAction(40013)->trigger();  // Server Version
        ASSERT_TRUE(m_sockets.Connected());
        EXPECT_EQ(StatusLine(w), QStringLiteral("Warte auf Antwort des Proxys: VERSION"));
        m_clock.Advance(CServerConnection::kAnswerTimeoutMs);
        EXPECT_FALSE(m_sockets.Last().Live());
        EXPECT_TRUE(Is(w,
                       "Keine Antwort des Proxys auf „VERSION“ in 30 s, "
                       "Proxy-Verbindung geschlossen \\(%T\\)"))
            << StatusLine(w).toStdString();
        // Unlike after a timeout on a direct connection, the button does not offer a new login; it
        // stays disabled.
        EXPECT_FALSE(w.m_btnConnect->isEnabled());
        // The next request goes out on a connection of its own.
        w.MenuAction(40013)->trigger();
        // Two sockets in all: the one closed by the timeout is not used again.
        EXPECT_EQ(m_sockets.sockets.size(), 2u);
        w.close();
    });
}

}  // namespace
