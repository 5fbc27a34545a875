// The key a saved password is kept under: one account text per server, port and user, and
// no two keys sharing one.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/Data.h"
#include "model/PasswordStore.h"

TEST(PasswordKeyTest, AccountNamesUserServerAndPort) {
    struct Case {
        const char* name;
        CPasswordKey key;
        const char* account;
    };
    const Case cases[] = {
        {"plain", {"anna", "kavex.example", 5560}, "anna@kavex.example:5560"},
        {"no user", {"", "127.0.0.1", 5560}, "@127.0.0.1:5560"},
        {"a user that is a mail address", {"anna@example.org", "h", 1}, "anna@example.org@h:1"},
        {"an IPv6 server", {"u", "::1", 5560}, "u@::1:5560"},
        {"'@' and '%' in the server", {"u", "a@b%c", 7}, "u@a%40b%25c:7"},
        {"a port outside the range", {"u", "h", -1}, "u@h:-1"},
        {"Windows-1252 letters", {"J\xFCrgen", "h", 1}, "J\xFCrgen@h:1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.key.Account(), c.account) << c.name;
    }
}

TEST(PasswordKeyTest, DifferentKeysNeverShareAnAccount) {
    // Pairs that a plain "user@server:port" would run together.
    const CPasswordKey keys[] = {
        {"a@b", "c", 1}, {"a", "b@c", 1}, {"a", "b%40c", 1},
        {"a", "b", 1},   {"a", "b", 2},   {"b", "a", 1},
    };
    std::set<std::string> accounts;
    for (const CPasswordKey& k : keys) {
        EXPECT_TRUE(accounts.insert(k.Account()).second) << k.Account();
    }
}

TEST(PasswordKeyTest, KeyOfTheRecordIsItsServerPortAndUser) {
    CData data;
    data.SetServer("kavex.example", 5561, "anna", "geheim", true, "proxy", 3128);
    const CPasswordKey key = CPasswordKey::Of(data);
    EXPECT_EQ(key, (CPasswordKey{"anna", "kavex.example", 5561}));
    // The proxy and the password are no part of it.
    data.SetServer("kavex.example", 5561, "anna", "anders", false, "other", 1);
    EXPECT_EQ(CPasswordKey::Of(data), key);
}
