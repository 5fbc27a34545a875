// No block of memory goes back to the allocator with the password in it: the login, the
// proxy envelope and the copies on their way are overwritten before they are freed. This
// program replaces operator new and delete, so that every block freed while a test watches
// is searched for the password first.
#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "model/Wipe.h"
#include "net/ProxyEnvelope.h"
#include "net/ServerConnection.h"
#include "tests/net/Fakes.h"

namespace {

// Long enough never to live inside a string object, unlikely anywhere else.
constexpr char kPassword[] = "Pw-7f3a9c1e-Kavex-secret";

std::atomic<bool> g_watching{false};
std::atomic<int> g_freedWithPassword{0};

void Inspect(void* block) noexcept {
    if (block == nullptr || !g_watching.load(std::memory_order_relaxed)) return;
    const std::size_t size = ::malloc_usable_size(block);
    if (::memmem(block, size, kPassword, sizeof kPassword - 1) != nullptr) {
        g_freedWithPassword.fetch_add(1);
    }
}

void* Allocate(std::size_t size) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// Counts the blocks freed with the password while it lives.
class CWatch {
public:
    CWatch() {
        g_freedWithPassword = 0;
        g_watching = true;
    }
    ~CWatch() { g_watching = false; }
    int Found() const { return g_freedWithPassword.load(); }
};

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
    Inspect(p);
    std::free(p);
}
void operator delete[](void* p) noexcept {
    Inspect(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Inspect(p);
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Inspect(p);
    std::free(p);
}

namespace {

// Each case runs a connection of its own that goes while the test watches: a buffer that was
// only emptied would go back with the password then.
class FreedPasswordTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.data.m_strUser = "anna";
        host.data.SetPassword(kPassword);
    }
    FakeSocketFactory factory;
    FakeClock clock;
    FakeHost host;
};

}  // namespace

TEST_F(FreedPasswordTest, LoginSentOrDropped) {
    struct Case {
        const char* name;
        bool connects;
    };
    for (const Case c : {Case{"sent", true}, Case{"dropped before the connect", false}}) {
        int found = 0;
        {
            const CWatch watch;
            {
                CServerConnection conn(factory, clock);
                conn.SetMainDialog(&host);
                conn.OpenConnection();
                if (c.connects) {
                    factory.Connected();
                } else {
                    conn.Close();
                }
            }
            found = watch.Found();
        }
        EXPECT_EQ(found, 0) << c.name;
        ASSERT_FALSE(factory.sockets.empty());
        if (c.connects) {
            ASSERT_EQ(factory.Last().sent.size(), 1u);
            EXPECT_EQ(factory.Last().sent[0], "LOGIN anna " + std::string(kPassword) + '\0');
        }
    }
}

TEST_F(FreedPasswordTest, ProxyEnvelopeSentOrDropped) {
    host.data.m_bProxy = 1;
    struct Case {
        const char* name;
        bool connects;
    };
    for (const Case c : {Case{"sent", true}, Case{"the proxy refuses", false}}) {
        int found = 0;
        {
            const CWatch watch;
            {
                CServerConnection conn(factory, clock);
                conn.SetMainDialog(&host);
                conn.SendCommand(0, "VERSION");
                if (c.connects) {
                    factory.Connected();
                } else {
                    factory.Refuse();
                }
            }
            found = watch.Found();
        }
        EXPECT_EQ(found, 0) << c.name;
        ASSERT_FALSE(factory.sockets.empty());
        if (c.connects) {
            ASSERT_EQ(factory.Last().sent.size(), 1u);
            EXPECT_NE(factory.Last().sent[0].find(kPassword), std::string::npos);
        }
    }
}

// The record's own copy, replaced and destroyed, and the building blocks of both messages.
TEST_F(FreedPasswordTest, RecordAndMessages) {
    int found = 0;
    {
        const CWatch watch;
        {
            CData data;
            data.SetPassword(kPassword);
            data.SetServer("h", 1, "u", "another password, also long", false, "p", 2);
            data.SetPassword(kPassword);
        }
        {
            CEnvelopeFields fields;
            fields.m_strServer = "kavex.example";
            fields.m_strUser = "anna";
            fields.m_strPassword = kPassword;
            fields.m_strCommand = "VERSION";
            std::string envelope;
            BuildProxyEnvelope(fields, envelope);
            std::string password = kPassword;
            std::string login;
            BuildLoginMessage("anna", password, login);
            WipeString(envelope);
            WipeString(login);
            WipeString(password);
        }
        found = watch.Found();
    }
    EXPECT_EQ(found, 0);
}
