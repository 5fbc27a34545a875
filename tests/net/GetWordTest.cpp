// Word splitting shared by every reply: spaces, quotes, line feeds, missing and cut words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "net/ReplyGrammar.h"

namespace {

struct WordCase {
    const char* name;
    const char* source;
    int index;
    bool found;
    const char* word;
};

class GetWordTable : public ::testing::TestWithParam<WordCase> {};

TEST_P(GetWordTable, FindsTheWord) {
    const WordCase& c = GetParam();
    char dest[4096];
    std::strcpy(dest, "stale");
    EXPECT_EQ(GetWord(dest, c.source, c.index, sizeof(dest)), c.found);
    EXPECT_STREQ(dest, c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GetWordTable,
    ::testing::Values(
        WordCase{"Keyword", "GET 12 local", 0, true, "GET"},
        WordCase{"ThirdWord", "GET 12 local", 2, true, "local"},
        WordCase{"PastTheEnd", "GET 12 local", 3, false, ""},
        // several spaces separate like one; a tab or CR belongs to the word
        WordCase{"SeveralSpaces", "a   b", 1, true, "b"},
        WordCase{"TabInWord", "a\tb c", 0, true, "a\tb"},
        WordCase{"CarriageReturnInWord", "a b\r", 1, true, "b\r"},
        // quoted words lose their quotes and may hold spaces; a word may follow directly
        WordCase{"QuotedWithSpaces", "GET 1 local \"file not found\"", 3, true, "file not found"},
        WordCase{"WordRightAfterQuote", "\"ab\"cd", 1, true, "cd"},
        WordCase{"UnclosedQuote", "x \"open", 1, true, "open"},
        WordCase{"PastUnclosedQuote", "x \"open", 2, false, ""},
        // an unquoted word's quote is an ordinary character
        WordCase{"QuoteInsideWord", "ab\"c d", 0, true, "ab\"c"},
        // spaces after the last word give one empty word, and no more
        WordCase{"TrailingSpaceGivesEmptyWord", "USERS a b ", 3, true, ""},
        WordCase{"OnlyOneEmptyWord", "USERS a b ", 4, false, ""},
        WordCase{"NoTrailingSpace", "USERS a b", 3, false, ""},
        // an LF after an unquoted word ends the text; after a quoted one it is skipped
        WordCase{"LineFeedEndsWord", "USERS a\nb", 1, true, "a"},
        WordCase{"LineFeedEndsText", "USERS a\nb", 2, false, ""},
        WordCase{"LineFeedInQuotes", "x \"a\nb\" c", 1, true, "a"},
        WordCase{"AfterLineFeedInQuotes", "x \"a\nb\" c", 2, true, "b\""},
        // empty source, and a text of spaces only
        WordCase{"EmptySource", "", 0, false, ""}, WordCase{"OnlySpaces", "   ", 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GetWord, CutsLongWordsToTheDestination) {
    char dest[4];
    EXPECT_TRUE(GetWord(dest, "abcdef gh", 0, sizeof(dest)));
    EXPECT_STREQ(dest, "abc");
}

TEST(GetWord, MayWriteIntoItsOwnSource) {
    char buffer[32];
    std::strcpy(buffer, "one \"two words\" three");
    EXPECT_TRUE(GetWord(buffer, buffer, 1, sizeof(buffer)));
    EXPECT_STREQ(buffer, "two words");
}

// The Users box is built in one pass over the reply; it holds what asking GetWord for word 1,
// 2, 3 and on gives, whatever the spaces, quotes and line feeds.
std::string UsersByGetWord(const std::string& reply) {
    std::string text;
    char word[4096];
    for (int n = 1; GetWord(word, reply.c_str(), n, sizeof(word)); ++n) {
        text += word;
        text += '\n';
    }
    return text;
}

TEST(UsersText, ReadsTheWordsAsGetWordDoes) {
    const std::string replies[] = {
        "USERS anna bert",
        "USERS",
        "",
        "USERS ",
        "USERS a b ",
        "USERS a\nb c",
        "USERS \"bert b\" \"\" c",
        "USERS \"a\nb\" c",
        "USERS \"open",
        "USERS \"ab\"cd  e",
        "USERS  \t x\r",
        "   ",
        "USERS " + std::string(5000, 'n') + " " + std::string(4095, 'm') + " z",
    };
    for (const std::string& reply : replies) {
        SCOPED_TRACE(reply.substr(0, 40));
        EXPECT_EQ(UsersText(reply.c_str()), UsersByGetWord(reply));
    }
    // Random texts over the characters the rules look at.
    unsigned state = 12345;
    const char alphabet[] = {' ', ' ', '"', '\n', 'a', 'b', '\r'};
    for (int i = 0; i < 2000; ++i) {
        std::string reply;
        const int length = i % 23;
        for (int j = 0; j < length; ++j) {
            state = state * 1103515245u + 12345u;
            reply += alphabet[(state >> 16) % sizeof(alphabet)];
        }
        SCOPED_TRACE(reply);
        ASSERT_EQ(UsersText(reply.c_str()), UsersByGetWord(reply));
    }
}

TEST(UsersText, TwentyThousandNamesGiveTwentyThousandLines) {
    std::string reply = "USERS";
    for (int i = 0; i < 20000; ++i) reply += " u" + std::to_string(i);
    const std::string text = UsersText(reply.c_str());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20000);
    EXPECT_EQ(text.rfind("u19999\n"), text.size() - 7);
}

}  // namespace
