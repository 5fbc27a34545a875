// The command window's reply log: the bytes as they came, their lines as the pane shows
// them, and a limit that keeps the most recent replies whatever arrives.
#include "dialogs/ReplyLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const CReplyLog& log) {
    std::vector<std::string> lines;
    for (std::size_t n = log.FirstLine(); n < log.EndLine(); ++n) {
        lines.emplace_back(log.Line(n));
    }
    return lines;
}

struct CSplitCase {
    const char* name;
    std::string reply;
    std::vector<std::string> lines;  // the last one is the open line after the reply
};

// A failing case names itself by its name, not by its bytes.
void PrintTo(const CSplitCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyLogSplit : public ::testing::TestWithParam<CSplitCase> {};

// CR LF, a lone CR and a lone LF each end a line; the bytes stay as they came.
TEST_P(ReplyLogSplit, KeepsTheBytesAndSplitsTheirLines) {
    const CSplitCase& c = GetParam();
    CReplyLog log;
    log.Append(c.reply);
    EXPECT_EQ(log.Text(), c.reply + "\r\n");
    EXPECT_EQ(Lines(log), c.lines);
    EXPECT_FALSE(log.Dropped());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyLogSplit,
    ::testing::Values(CSplitCase{"Plain", "VERSION 2 1.0", {"VERSION 2 1.0", ""}},
                      CSplitCase{"Empty", "", {"", ""}},
                      CSplitCase{"LoneLf", "USERS a\nb", {"USERS a", "b", ""}},
                      CSplitCase{"LoneCr", "x\ry", {"x", "y", ""}},
                      CSplitCase{"CrLf", "p\r\nq", {"p", "q", ""}},
                      CSplitCase{"TrailingCr", "e\r", {"e", "", ""}},
                      CSplitCase{"LfCr", "a\n\rb", {"a", "", "b", ""}},
                      CSplitCase{"Windows1252",
                                 "Gr\xFC\xDF"
                                 "e \x80",
                                 {"Gr\xFC\xDF"
                                  "e \x80",
                                  ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplyLog, LineNumbersGoOnAcrossReplies) {
    CReplyLog log;
    EXPECT_EQ(log.FirstLine(), 0u);
    EXPECT_EQ(log.EndLine(), 1u);  // the open line
    log.Append("eins");
    log.Append("zwei\ndrei");
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"eins", "zwei", "drei", ""}));
    EXPECT_EQ(log.Line(2), "drei");
    EXPECT_EQ(log.Line(99), "");
}

// Over its limit the log drops whole replies from the front, oldest first, and keeps the
// newest ones in order; their lines keep their numbers.
TEST(ReplyLog, KeepsTheMostRecentRepliesWithinItsLimit) {
    const std::size_t limit = 4096;
    CReplyLog log(limit);
    std::string all;
    std::vector<std::size_t> replyStarts;
    for (int i = 0; i < 1000; ++i) {
        const std::string reply = "STATUS " + std::to_string(i) + " \"f\" \"\" 100 finished";
        replyStarts.push_back(all.size());
        all += reply + "\r\n";
        log.Append(reply);
        ASSERT_LE(log.HeldBytes(), limit) << i;
        // A suffix of everything appended that begins where a reply began.
        const std::string_view kept = log.Text();
        ASSERT_EQ(all.compare(all.size() - kept.size(), kept.size(), kept), 0) << i;
        const std::size_t start = all.size() - kept.size();
        ASSERT_TRUE(std::find(replyStarts.begin(), replyStarts.end(), start) != replyStarts.end())
            << i;
        ASSERT_EQ(log.Line(log.EndLine() - 2), reply) << i;
        ASSERT_EQ(log.EndLine(), static_cast<std::size_t>(i) + 2);
    }
    EXPECT_TRUE(log.Dropped());
    EXPECT_GT(log.FirstLine(), 0u);
    EXPECT_GE(log.HeldBytes(), limit / 2) << "drops in steps, not everything";
    // Dropping is rare: a quarter of the limit goes at a time.
    EXPECT_LT(log.DropCount(), 1000u / 20);
}

struct CFloodCase {
    const char* name;
    std::string reply;
};

void PrintTo(const CFloodCase& c, std::ostream* os) {
    *os << c.name;
}

class ReplyLogFlood : public ::testing::TestWithParam<CFloodCase> {};

// A reply longer than the limit keeps only its end; one of nothing but line breaks (an index
// entry for every byte) stays within the limit as well; the log goes on working after it.
TEST_P(ReplyLogFlood, StaysWithinItsLimitAndGoesOn) {
    const std::size_t limit = 4096;
    CReplyLog log(limit);
    log.Append("LOGIN OK");
    log.Append(GetParam().reply);
    EXPECT_LE(log.HeldBytes(), limit);
    EXPECT_TRUE(log.Dropped());
    const std::string_view kept = log.Text();
    ASSERT_GE(kept.size(), 2u);
    const std::string whole = GetParam().reply + "\r\n";
    EXPECT_EQ(whole.compare(whole.size() - kept.size(), kept.size(), kept), 0) << "its end";
    log.Append("BYE");
    EXPECT_LE(log.HeldBytes(), limit);
    EXPECT_EQ(log.Line(log.EndLine() - 2), "BYE");
    EXPECT_EQ(log.Text().substr(log.Text().size() - 5), "BYE\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyLogFlood,
    ::testing::Values(CFloodCase{"LongerThanTheLimit", std::string(10000, 'x') + "ENDE"},
                      CFloodCase{"FarLongerThanTheLimit", std::string(1 << 20, 'y') + "ENDE"},
                      CFloodCase{"OnlyLineBreaks", std::string(5000, '\n')},
                      CFloodCase{"CrLfPairs",
                                 [] {
                                     std::string s;
                                     for (int i = 0; i < 3000; ++i) s += "\r\n";
                                     return s;
                                 }()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
