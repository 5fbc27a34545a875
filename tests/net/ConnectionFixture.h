// The connection wired to a scripted socket and a recording window, with user "u" and
// password "p", and the steps most tests begin with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

class ConnectionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        conn.SetMainDialog(&host);
        host.data.m_strUser = "u";
        host.data.m_strPassword = "p";
    }
    // Connects on the first port and lets the server accept the login.
    void LogIn() {
        ASSERT_TRUE(conn.OpenConnection());
        ASSERT_TRUE(factory.Connected());
        ASSERT_TRUE(factory.Receive(std::string("LOGIN OK\0", 9)));
        host.boxes.clear();
    }
    std::vector<std::string>& Sent() { return factory.Last().sent; }

    FakeSocketFactory factory;
    FakeClock clock;
    FakeHost host;
    CServerConnection conn{factory, clock};
};
