// How a direct connection's end reaches the window: asked for (Trennen, the user's own BYE),
// lost (the server closes or says BYE of its own), or an attempt that failed (no port, closed
// before the login's answer); a window that takes a lost connection over gets no box for it,
// one that connects again by itself no "Mit Server verbunden", and a refused login is told.
#include <functional>
#include <string>
#include <vector>

#include "tests/net/ConnectionFixture.h"

namespace {

std::string Msg(const std::string& text) {
    return text + '\0';
}

struct CEndCase {
    const char* name;
    bool loggedIn;  // logged in before the end
    std::function<void(FakeSocketFactory&, CServerConnection&)> end;
    EConnectionEnd how;
    // The boxes' titles and texts (each text up to its first "[" or line end) when the window
    // does not take the end over, and when it does.
    std::vector<std::string> boxes;
    std::vector<std::string> boxesTakenOver;
};

void PrintTo(const CEndCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionEnd : public ConnectionFixture, public ::testing::WithParamInterface<CEndCase> {};

std::vector<std::string> Boxes(const FakeHost& host) {
    std::vector<std::string> boxes;
    for (const auto& b : host.boxes)
        boxes.push_back(b.title + ": " + b.text.substr(0, b.text.find_first_of("[\r")));
    return boxes;
}

const std::vector<std::string> kClosed{"Info: Verbindung geschlossen"};
const std::vector<std::string> kNone{};

}  // namespace

TEST_P(ConnectionEnd, TellsTheWindowHowAndShowsTheBoxOnlyWhenItIsNotTakenOver) {
    const CEndCase& c = GetParam();
    for (const bool takeOver : {false, true}) {
        SCOPED_TRACE(takeOver ? "taken over" : "not taken over");
        FakeSocketFactory sockets;
        FakeClock time;
        FakeHost window;
        CServerConnection connection(sockets, time);
        connection.SetMainDialog(&window);
        window.takeOver = takeOver;
        ASSERT_TRUE(connection.OpenConnection());
        if (c.loggedIn) {
            ASSERT_TRUE(sockets.Connected());
            ASSERT_TRUE(sockets.Receive(Msg("LOGIN OK")));
            window.boxes.clear();
        }
        c.end(sockets, connection);
        EXPECT_EQ(window.ends, std::vector<EConnectionEnd>{c.how});
        EXPECT_EQ(window.status.back(), 0);
        EXPECT_FALSE(connection.IsLoggedIn());
        EXPECT_FALSE(connection.IsOpen());
        EXPECT_EQ(Boxes(window), takeOver ? c.boxesTakenOver : c.boxes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ConnectionEnd,
    ::testing::Values(
        CEndCase{"Trennen", true, [](FakeSocketFactory&, CServerConnection& c) { c.OnClose(10); },
                 EConnectionEnd::Asked, kClosed, kClosed},
        CEndCase{"TrennenDuringTheAttempt", false,
                 [](FakeSocketFactory&, CServerConnection& c) { c.OnClose(10); },
                 EConnectionEnd::Asked, kNone, kNone},
        CEndCase{"TheServerCloses", true,
                 [](FakeSocketFactory& f, CServerConnection&) { f.PeerClose(104); },
                 EConnectionEnd::Lost, kClosed, kNone},
        CEndCase{"TheServerSaysByeOfItsOwn", true,
                 [](FakeSocketFactory& f, CServerConnection&) { f.Receive(Msg("BYE")); },
                 EConnectionEnd::Lost, kClosed, kNone},
        CEndCase{"TheUsersOwnBye", true,
                 [](FakeSocketFactory& f, CServerConnection& c) {
                     c.SendCommand(CServerConnection::kCommand, "BYE");
                     f.Receive(Msg("BYE"));
                 },
                 EConnectionEnd::Asked, kClosed, kClosed},
        CEndCase{"ByeAnsweringAnotherCommand", true,
                 [](FakeSocketFactory& f, CServerConnection& c) {
                     c.SendCommand(CServerConnection::kCommand, "VERSION");
                     f.Receive(Msg("BYE"));
                 },
                 EConnectionEnd::Lost, kClosed, kNone},
        CEndCase{"NoPortAccepts",
                 false,
                 [](FakeSocketFactory& f, CServerConnection&) {
                     for (int i = 0; i < CServerConnection::kPortCount; ++i) f.Refuse();
                 },
                 EConnectionEnd::Failed,
                 {"Error: Es konnte keine Verbindung hergestellt werden "},
                 kNone},
        CEndCase{"ClosedBeforeTheLoginsAnswer",
                 false,
                 [](FakeSocketFactory& f, CServerConnection&) {
                     f.Connected();
                     f.PeerClose(0);
                 },
                 EConnectionEnd::Failed,
                 {"Error: Der Server hat die Verbindung beendet, ohne auf die Anmeldung zu "
                  "antworten."},
                 kNone}),
    [](const ::testing::TestParamInfo<CEndCase>& info) { return info.param.name; });

// A connection the window makes again by itself logs in without the box, so the login's batch
// goes out at once; a refused login is told to the window before its box.
TEST_F(ConnectionFixture, ALoginTheWindowMakesAgainIsNotAnnouncedAndARefusalIsTold) {
    host.AddLink("http://a.example/x.zip");
    host.reconnecting = true;
    ASSERT_TRUE(conn.OpenConnection());
    ASSERT_TRUE(factory.Connected());
    ASSERT_TRUE(factory.Receive(Msg("LOGIN FAILED")));
    EXPECT_EQ(host.loginRefused, 1);
    EXPECT_EQ(Boxes(host), std::vector<std::string>{"Information: Falsches Passwort"});
    ASSERT_TRUE(factory.Receive(Msg("LOGIN OK")));
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.status.back(), 1);
    EXPECT_EQ(Sent().back(), Msg("GET \"http://a.example/x.zip\" 6 305 \"C:\\dl\""));
}
