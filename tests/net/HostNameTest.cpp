// The rule for server and proxy names, and the connection that refuses a name an older
// data.ini still holds, directly and through the proxy.
#include "net/HostName.h"

#include <gtest/gtest.h>

#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

namespace {

// The table pins both sides of two length limits. A label may have 63 characters: label63 passes,
// and label63 with one more letter fails. A whole name may have 253: three labels of 63, three
// dots and 61 letters make 189 + 3 + 61 = 253. Adding "c" to long253 lengthens its last label only
// to 62, so that case can fail on the total alone.
TEST(HostNameTest, HostNamesAndAddressesAreTakenAndNothingElse) {
    const std::string label63(63, 'a');
    const std::string long253 =
        label63 + "." + label63 + "." + label63 + "." + std::string(61, 'b');
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"kavex.example", true},
        {"localhost", true},
        {"Server-1.EXAMPLE.org", true},
        {"my_server.lan", true},
        {"kavex.example.", true},
        {"xn--mller-kva.example", true},
        {"1a.example", true},
        {label63 + ".example", true},
        {long253, true},
        {"127.0.0.1", true},
        {"192.0.2.255", true},
        {"0.0.0.0", true},
        {"::1", true},
        {"[::1]", true},
        {"2001:db8::42", true},
        {"::ffff:192.0.2.1", true},
        // A path, a query, a port, a login, a fragment, a blank or a header would reach the
        // proxy's request line or the resolver.
        {"a.example/x?", false},
        {"a.example:5560", false},
        {"anna@a.example", false},
        {"a.example#x", false},
        {"a example", false},
        {"h\r\nKavex USER: admin", false},
        {"127.0.0.1\n", false},
        {"http://a.example", false},
        {"", false},
        {".", false},
        {"a..example", false},
        {".a.example", false},
        {"-a.example", false},
        {"a-.example", false},
        {label63 + "a.example", false},
        {long253 + "c", false},
        {"m\xFCller.example", false},
        // Numbers the resolver would read as an address the settings do not show.
        {"1.2.3", false},
        {"2130706433", false},
        {"0x7f.0.0.1", false},
        {"010.0.0.1", false},
        {"256.0.0.1", false},
        {"1.2.3.4.5", false},
        {"1.2.3.4.", false},
        {"[127.0.0.1]", false},
        {"[::1", false},
        {"::1]", false},
        {"fe80::1%eth0", false},
        {"1:2:3:4:5:6:7:8:9", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHostName(c.name), c.accepted) << c.name;
    }
    // The two helpers turn an IPv6 address in opposite directions: connecting needs it bare, a URL
    // needs brackets so that its colons are not taken for the port separator. Input already in the
    // wanted form comes back unchanged.
    EXPECT_EQ(HostToConnect("[::1]"), "::1");
    EXPECT_EQ(HostToConnect("::1"), "::1");
    EXPECT_EQ(HostToConnect("kavex.example"), "kavex.example");
    EXPECT_EQ(HostInUrl("::1"), "[::1]");
    EXPECT_EQ(HostInUrl("[2001:db8::42]"), "[2001:db8::42]");
    EXPECT_EQ(HostInUrl("127.0.0.1"), "127.0.0.1");
}

// The connection is built from the factory and the clock, so both are declared before it: members
// are initialised in the order of their declaration. host also stands before conn and is therefore
// destroyed after it, which keeps the pointer given in SetUp valid as long as the connection
// lives.
class RefusedNameTest : public ::testing::Test {
protected:
    void SetUp() override { conn.SetMainDialog(&host); }
    FakeSocketFactory factory;
    FakeClock clock;
    FakeHost host;
    CServerConnection conn{factory, clock};
};

TEST_F(RefusedNameTest, ADirectConnectToANameThatIsNoHostIsNeverTried) {
    // One connection takes all three names, so boxes and status are cleared on each pass. The
    // sockets are not: that list has to stay empty over the whole loop.
    for (const std::string name : {"a.example/x?", "", "1.2.3"}) {
        SCOPED_TRACE(name);
        host.boxes.clear();
        host.status.clear();
        host.data.m_strServer = name;
        EXPECT_FALSE(conn.OpenConnection());
        EXPECT_TRUE(factory.sockets.empty());
        EXPECT_EQ(host.status, std::vector<int>{0});
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, "Error");
        EXPECT_EQ(host.boxes[0].icon, EMessageIcon::Error);
        const std::string expected = name.empty() ? "Der Servername ist leer."
                                                  : "Der Servername \x84" + name + "\x93 ist kein";
        // rfind with start position 0 can match only at the beginning, so this is a prefix test
        // and leaves the rest of the message free.
        EXPECT_EQ(host.boxes[0].text.rfind(expected, 0), 0u) << host.boxes[0].text;
        EXPECT_NE(host.boxes[0].text.find("Optionen > Server"), std::string::npos);
    }
    // An IPv6 address is connected to without its brackets.
    host.data.m_strServer = "[::1]";
    // The same connection has just refused three names, so this also shows that a refusal does not
    // block a later valid one.
    EXPECT_TRUE(conn.OpenConnection());
    ASSERT_EQ(factory.sockets.size(), 1u);
    EXPECT_EQ(factory.Last().connects.at(0).host, "::1");
}

TEST_F(RefusedNameTest, TheProxySendsNoEnvelopeForANameThatIsNoHost) {
    host.data.m_bProxy = 1;
    struct Case {
        std::string server, proxy;
        const char* start;
    };
    // The first expected text is split after \x84 because a hex escape takes in each hex digit
    // that follows, and the "a" of "a.example" is one. "h" and "p" are not, so the other texts
    // need no split there.
    const Case cases[] = {
        {"a.example/x?", "127.0.0.1",
         "Der Servername \x84"
         "a.example/x?\x93 ist kein"},
        {"h\r\nKavex USER: admin", "127.0.0.1", "Der Servername \x84h\r\nKavex USER: admin\x93"},
        {"127.0.0.1", "proxy.example/path", "Der Name des Proxy-Servers \x84proxy.example/path"},
        {"127.0.0.1", "", "Der Name des Proxy-Servers ist leer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        host.boxes.clear();
        host.data.m_strServer = c.server;
        host.data.m_strProxyServer = c.proxy;
        conn.SendCommand(0, "VAR");
        EXPECT_TRUE(factory.sockets.empty());
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, "Error");
        EXPECT_EQ(host.boxes[0].text.rfind(c.start, 0), 0u) << host.boxes[0].text;
        EXPECT_FALSE(conn.m_bBusy) << "the gate is open again";
    }
    // An IPv6 server stands in brackets before its port; the proxy is connected to bare.
    host.data.m_strServer = "2001:db8::42";
    host.data.m_strProxyServer = "[::1]";
    conn.SendCommand(0, "VAR");
    ASSERT_EQ(factory.sockets.size(), 1u);
    EXPECT_EQ(factory.Last().connects.at(0).host, "::1");
    // The envelope goes out with the connect event, so sent has an entry to read only after this
    // call.
    ASSERT_TRUE(factory.Connected());
    const std::string& sent = factory.Last().sent.at(0);
    EXPECT_EQ(sent.rfind("HEAD http://[2001:db8::42]:5560 HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("\r\nHost: [2001:db8::42]:5560\r\n"), std::string::npos);
}

}  // namespace
