// The framer on bytes alone: replies and their received positions whatever the reads look
// like, the cut at the bound and its rest, the proxy's one response, and a bounded buffer
// under a flood.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "net/ReplyFramer.h"

using namespace std::string_literals;

namespace {

constexpr std::size_t kMax = CReplyFramer::kMaxReplySize;

struct Taken {
    std::string text;
    std::uint64_t start;
    bool rest;
    bool operator==(const Taken&) const = default;
};

void PrintTo(const Taken& t, std::ostream* os) {
    *os << "{" << t.text.size() << " bytes \"" << t.text.substr(0, 20) << "\" at " << t.start
        << (t.rest ? ", rest" : "") << "}";
}

std::vector<Taken> Drain(CReplyFramer& framer) {
    std::vector<Taken> taken;
    CFramedReply reply;
    while (framer.Next(reply)) taken.push_back({reply.m_strText, reply.m_uStart, reply.m_bRest});
    return taken;
}

// Feeds `stream` in reads of `chunk` bytes, draining after each.
std::vector<Taken> Feed(CReplyFramer& framer, const std::string& stream, std::size_t chunk) {
    std::vector<Taken> taken;
    for (std::size_t pos = 0; pos < stream.size(); pos += chunk) {
        EXPECT_TRUE(framer.Append(stream.data() + pos, std::min(chunk, stream.size() - pos)));
        for (Taken& t : Drain(framer)) taken.push_back(std::move(t));
    }
    return taken;
}

TEST(ReplyFramer, RepliesAndTheirPositionsDoNotDependOnTheReads) {
    const std::string stream = "VAR 1 2\0\0GET 3 local x\0partial"s;
    const std::vector<Taken> expected = {
        {"VAR 1 2", 0, false}, {"", 8, false}, {"GET 3 local x", 9, false}};
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, stream.size()}) {
        SCOPED_TRACE(chunk);
        CReplyFramer framer;
        framer.Reset(CReplyFramer::EMode::Messages);
        EXPECT_EQ(Feed(framer, stream, chunk), expected);
        EXPECT_EQ(framer.Received(), stream.size());
    }
}

TEST(ReplyFramer, ALongReplyIsCutAtTheBoundAndItsRestSaysSo) {
    CReplyFramer framer;
    framer.Reset(CReplyFramer::EMode::Messages);
    // The end arrives in the same read as the bound, and later.
    const std::string stream = "A" + std::string(kMax + 9, 'x') + '\0' + "VAR 1\0"s;
    const std::vector<Taken> taken = Feed(framer, stream, 40000);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].text.size(), kMax);
    EXPECT_EQ(taken[0].start, 0u);
    EXPECT_FALSE(taken[0].rest);
    EXPECT_EQ(taken[1], (Taken{std::string(10, 'x'), kMax, true}));
    EXPECT_EQ(taken[2], (Taken{"VAR 1", kMax + 11, false}));
}

TEST(ReplyFramer, AReplyLongerThanTwoBoundsHasTwoRests) {
    CReplyFramer framer;
    framer.Reset(CReplyFramer::EMode::Messages);
    const std::vector<Taken> taken = Feed(framer, std::string(2 * kMax + 1, 'y') + '\0', kMax);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_FALSE(taken[0].rest);
    EXPECT_TRUE(taken[1].rest);
    EXPECT_TRUE(taken[2].rest);
    EXPECT_EQ(taken[2].text, "y");
}

TEST(ReplyFramer, ProxyResponseEndsAtItsEmptyLineAndNothingFollowsIt) {
    CReplyFramer framer;
    framer.Reset(CReplyFramer::EMode::ProxyResponse);
    const std::string response = "HTTP/1.1 200 OK\r\nKavex Answer: VAR 1\r\n\r\n";
    const std::vector<Taken> taken =
        Feed(framer, response + "\x12" + '\0' + "VAR 2\0"s + std::string(5000, 'z'), 7);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].text, response.substr(0, response.size() - 2));
    EXPECT_TRUE(framer.Finished());
    EXPECT_EQ(framer.Held(), 0u);
    CFramedReply rest;
    EXPECT_FALSE(framer.TakeRest(rest));
}

TEST(ReplyFramer, ProxyCloseTakesWhatCameAsTheResponse) {
    CReplyFramer framer;
    framer.Reset(CReplyFramer::EMode::ProxyResponse);
    ASSERT_TRUE(framer.Append("HTTP/1.1 200 OK\r\nKavex", 22));
    EXPECT_TRUE(Drain(framer).empty());
    CFramedReply reply;
    ASSERT_TRUE(framer.TakeRest(reply));
    EXPECT_EQ(reply.m_strText, "HTTP/1.1 200 OK\r\nKavex");
    EXPECT_TRUE(framer.Finished());
}

// A peer that sends without end: whatever the data, the framer holds at most one reply's
// worth beyond the read in hand, and a proxy response at most its bound.
TEST(ReplyFramer, HoldsABoundedAmountUnderAFlood) {
    std::mt19937 random(7);
    std::string block(64 * 1024, '\0');
    for (const CReplyFramer::EMode mode :
         {CReplyFramer::EMode::Messages, CReplyFramer::EMode::ProxyResponse}) {
        CReplyFramer framer;
        framer.Reset(mode);
        std::size_t most = 0;
        std::size_t replies = 0;
        for (int i = 0; i < 400; ++i) {
            // Mostly text without NULs, now and then one: replies of every length.
            for (char& c : block) c = static_cast<char>('a' + random() % 26);
            if (i % 3 == 0) block[random() % block.size()] = '\0';
            ASSERT_TRUE(framer.Append(block.data(), block.size()));
            replies += Drain(framer).size();
            most = std::max(most, framer.Held());
        }
        EXPECT_LE(most, kMax + block.size());
        EXPECT_GT(replies, 0u);
        EXPECT_EQ(framer.Received(), 400u * block.size());
    }
}

// Bytes that queue while earlier replies are being handled (nobody calls Next) are held up to
// a bound; past it the framer refuses them rather than growing.
TEST(ReplyFramer, RefusesToQueueWithoutBound) {
    CReplyFramer framer;
    framer.Reset(CReplyFramer::EMode::Messages);
    const std::string block(64 * 1024, 'q');
    std::size_t queued = 0;
    while (framer.Append(block.data(), block.size())) {
        queued += block.size();
        ASSERT_LE(queued, CReplyFramer::kMaxWaiting);
    }
    EXPECT_EQ(framer.Held(), queued);
    // Once drained, it takes bytes again.
    Drain(framer);
    EXPECT_TRUE(framer.Append(block.data(), block.size()));
}

}  // namespace
