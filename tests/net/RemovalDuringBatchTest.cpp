// Links removed from the list while a batch runs: the batch positions and the request in
// flight move with the links after the removed ones, and the answer for a removed link
// changes no link (the batch goes on with the next one), in both batches.
#include <gtest/gtest.h>

#include <string>

#include "model/LinkRemoval.h"
#include "tests/net/ConnectionFixture.h"

using namespace std::string_literals;

namespace {

class RemovalDuringBatchTest : public ConnectionFixture {
protected:
    void Reply(const std::string& text) { ASSERT_TRUE(factory.Receive(text + '\0')); }
    // What the window does: the links go, then the connection hears of it.
    void Remove(const CRemovedLinks& removed) {
        ASSERT_TRUE(RemoveLinksAt(host.links, removed));
        conn.LinksRemoved(removed);
    }
    static std::string Get(int n) {
        return "GET \"http://h/" + std::to_string(n) + "\" 6 305 \"C:\\dl\""s + '\0';
    }
};

TEST_F(RemovalDuringBatchTest, SubmissionGoesOnWithTheLinksThatStayed) {
    LogIn();
    for (int i = 0; i < 6; ++i) host.AddLink("http://h/" + std::to_string(i));
    conn.SendCommand(CServerConnection::kSubmitBatch, "");
    ASSERT_EQ(Sent().back(), Get(0));
    Reply("GET 100 downloading \"no error\"");
    ASSERT_EQ(Sent().back(), Get(1));
    // The link whose GET is out goes, with one before it and one after it.
    Remove({0, 1, 3});
    EXPECT_EQ(conn.m_iActual, 0);
    Reply("GET 101 downloading \"no error\"");
    // Its answer lands on no link; the next GET is for the link that was at 2.
    for (const auto& link : host.links) EXPECT_EQ(link->m_iID, 0) << link->URL();
    ASSERT_EQ(Sent().back(), Get(2));
    clock.Advance(1000);
    Reply("GET 102 downloading \"no error\"");
    // The progress counts the links that stayed: the three removed ones are no longer ahead.
    ASSERT_FALSE(host.activity.empty());
    EXPECT_EQ(host.activity.back().m_eState, CActivityReport::EState::Running);
    EXPECT_EQ(host.activity.back().m_iDone, 2);
    EXPECT_EQ(host.activity.back().m_iTotal, 4) << "0 and 2 answered, 4 and 5 ahead";
    EXPECT_EQ(host.links[0]->m_iID, 102);
    ASSERT_EQ(Sent().back(), Get(4)) << "3 was removed";
    // The link whose GET is out stays; one before it goes.
    Remove({0});
    Reply("GET 104 downloading \"no error\"");
    EXPECT_EQ(host.links[0]->URL(), "http://h/4");
    EXPECT_EQ(host.links[0]->m_iID, 104);
    ASSERT_EQ(Sent().back(), Get(5));
    Reply("GET 105 downloading \"no error\"");
    EXPECT_EQ(host.links[1]->m_iID, 105);
    EXPECT_EQ(conn.m_iActual, 2);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_FALSE(conn.m_bTransmitting);
    // The batch's end counts what it did, not the links removed before it reached them.
    ASSERT_FALSE(host.activity.empty());
    EXPECT_EQ(host.activity.back().m_iDone, host.activity.back().m_iTotal);
}

TEST_F(RemovalDuringBatchTest, StatusBatchGoesOnWithTheLinksThatStayed) {
    LogIn();
    for (int i = 0; i < 4; ++i) {
        host.AddLink("http://h/" + std::to_string(i));
        host.links.back()->SetState(10 + i, 0, "downloading", "no error");
    }
    conn.m_iActual = 4;  // all submitted
    conn.SendCommand(CServerConnection::kStatusBatch, "");
    ASSERT_EQ(Sent().back(), "STATUS 10"s + '\0');
    Remove({0});  // the link asked about goes
    Reply("STATUS 10 \"0\" 100% 77 finished \"no error\"");
    for (const auto& link : host.links) EXPECT_EQ(link->Status(), "downloading");
    ASSERT_EQ(Sent().back(), "STATUS 11"s + '\0');
    Remove({1});  // one after the link asked about goes
    Reply("STATUS 11 \"1\" 100% 88 finished \"no error\"");
    EXPECT_EQ(host.links[0]->Status(), "finished");
    EXPECT_EQ(host.links[0]->m_iSize, 88);
    ASSERT_EQ(Sent().back(), "STATUS 13"s + '\0');
    Reply("STATUS 13 \"3\" 50% 5 downloading \"no error\"");
    EXPECT_EQ(host.links[1]->m_iSize, 5);
    EXPECT_FALSE(conn.m_bBusy);
    EXPECT_EQ(conn.m_iUpdate, 2);
    EXPECT_EQ(conn.m_iActual, 2);
    ASSERT_FALSE(host.activity.empty());
    EXPECT_EQ(host.activity.back().m_iDone, host.activity.back().m_iTotal);
}

}  // namespace
