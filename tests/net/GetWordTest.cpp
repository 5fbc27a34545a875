// Word splitting shared by every reply: spaces, quotes, line feeds, missing and cut words.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "net/ServerConnection.h"

namespace {

struct WordCase {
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
        WordCase{"GET 12 local", 0, true, "GET"}, WordCase{"GET 12 local", 2, true, "local"},
        WordCase{"GET 12 local", 3, false, ""},
        // several spaces separate like one; a tab or CR belongs to the word
        WordCase{"a   b", 1, true, "b"}, WordCase{"a\tb c", 0, true, "a\tb"},
        WordCase{"a b\r", 1, true, "b\r"},
        // quoted words lose their quotes and may hold spaces; a word may follow directly
        WordCase{"GET 1 local \"file not found\"", 3, true, "file not found"},
        WordCase{"\"ab\"cd", 1, true, "cd"}, WordCase{"x \"open", 1, true, "open"},
        WordCase{"x \"open", 2, false, ""},
        // an unquoted word's quote is an ordinary character
        WordCase{"ab\"c d", 0, true, "ab\"c"},
        // spaces after the last word give one empty word, and no more
        WordCase{"USERS a b ", 3, true, ""}, WordCase{"USERS a b ", 4, false, ""},
        WordCase{"USERS a b", 3, false, ""},
        // an LF after an unquoted word ends the text; after a quoted one it is skipped
        WordCase{"USERS a\nb", 1, true, "a"}, WordCase{"USERS a\nb", 2, false, ""},
        WordCase{"x \"a\nb\" c", 1, true, "a"}, WordCase{"x \"a\nb\" c", 2, true, "b\""},
        // empty source, and a text of spaces only
        WordCase{"", 0, false, ""}, WordCase{"   ", 0, true, ""}));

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

}  // namespace
