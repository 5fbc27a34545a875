// The LGET and STORE command texts of the job dialogs, exactly as they go to the server.
#include "net/CommandText.h"

#include <gtest/gtest.h>

namespace {

// One call and its command. The rows fill the fields by position, so swapping two of the same
// type, such as depth and tries, would still compile and quietly test something else.
struct LgetCase {
    const char* name;
    std::string url, fileTypes;
    int depth, tries, priority;
    std::string directory;
    std::string expected;
};

// URL and directory stand in quotes, so a blank may stay, but a quote, CR, LF or NUL is
// percent-encoded: the quote in the URL becomes %22 and the field goes on. The file types stand
// bare, so empty ones leave two blanks in a row before the depth. The directory with a NUL is
// built with its length, 4, because the literal alone would end at "d".
TEST(CommandTextTest, LgetQuotesUrlAndDirectoryAndEncodesWhatWouldEndThem) {
    const LgetCase cases[] = {
        {"only a URL", "http://h/", "", 0, 0, 0, "", "LGET \"http://h/\"  0 0 0 \"\""},
        {"every field", "ftp://h/pub", "zip", 2, 6, 5, "/srv/dl",
         "LGET \"ftp://h/pub\" zip 2 6 5 \"/srv/dl\""},
        {"a depth of -1", "http://h/", "", -1, 0, 0, "", "LGET \"http://h/\"  -1 0 0 \"\""},
        {"blanks inside the quotes stay", "http://h/a b", "", 0, 0, 0, "my dir",
         "LGET \"http://h/a b\"  0 0 0 \"my dir\""},
        {"a quote cannot end the URL field", "http://h/\" 9 9 9 \"x", "", 0, 0, 0, "",
         "LGET \"http://h/%22 9 9 9 %22x\"  0 0 0 \"\""},
        {"CR LF and NUL cannot end the command", "http://h/\r\nBYE", "", 0, 0, 0,
         std::string("d\0x\n", 4), "LGET \"http://h/%0D%0ABYE\"  0 0 0 \"d%00x%0A\""},
    };
    for (const LgetCase& c : cases) {
        EXPECT_EQ(LgetCommand(c.url, c.fileTypes, c.depth, c.tries, c.priority, c.directory),
                  c.expected)
            << c.name;
    }
}

// The file types go out without quotes, so a character that would break the command is refused
// here instead of encoded. A line break, which includes NUL, outranks a blank even when the blank
// comes first: "a b\n" gives kLineBreak.
TEST(CommandTextTest, LgetFileTypesThatWouldShiftOrEndTheCommandAreRefused) {
    const std::pair<std::string, EFileTypesFault> cases[] = {
        {"", EFileTypesFault::kOk},
        {"zip", EFileTypesFault::kOk},
        {"zip,rar;*.iso", EFileTypesFault::kOk},
        {"zip\trar", EFileTypesFault::kOk},  // the server splits at blanks only
        {"zip 9 9 9 \"/etc\"", EFileTypesFault::kBlank},
        {" ", EFileTypesFault::kBlank},
        {"\"zip", EFileTypesFault::kQuote},
        {"zip\"", EFileTypesFault::kQuote},
        {"zip\r", EFileTypesFault::kLineBreak},
        {"zip\nBYE", EFileTypesFault::kLineBreak},
        {std::string("zip\0x", 5), EFileTypesFault::kLineBreak},
        {"a b\n", EFileTypesFault::kLineBreak},
    };
    for (const auto& [fileTypes, fault] : cases) {
        EXPECT_EQ(LgetFileTypesFault(fileTypes), fault) << fileTypes;
    }
}

TEST(CommandTextTest, EncodeQuotedLeavesEveryOtherByte) {
    std::string all;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end. It starts at 1 since NUL is encoded as well; with the three other exceptions gone, 252
    // byte values must come back unchanged.
    for (int c = 1; c < 256; ++c) {
        if (c != '"' && c != '\r' && c != '\n') all.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(EncodeQuoted(all), all);
    // The explicit length keeps the NUL in the input, so all four encoded characters are checked.
    EXPECT_EQ(EncodeQuoted(std::string("\"\r\n\0", 4)), "%22%0D%0A%00");
}

// The inputs, then the field and fault expected for them. A refused row expects an empty text, an
// accepted one kNone and kOk.
struct StoreCase {
    const char* name;
    std::string directory, fileName, codeInfo;
    CStoreCommand::EField field;
    CStoreCommand::EFault fault;
    std::string expected;
};

// No field is quoted, so a blank in the directory or file name would shift the ones after it:
// "/srv/my dl" would read as directory "/srv" and file name "my". The code information comes last
// and may therefore hold blanks, but no line break or NUL. Fields are judged in order: with "a b"
// and "c\n" the directory's blank is reported, not the file name's line break.
TEST(CommandTextTest, StoreSendsItsFieldsUnquotedAndRefusesWhatWouldShiftThem) {
    using C = CStoreCommand;
    const StoreCase cases[] = {
        {"all empty: three blanks", "", "", "", C::kNone, C::kOk, "STORE   "},
        {"every field", "/srv/dl", "a.zip", "x1", C::kNone, C::kOk, "STORE /srv/dl a.zip x1"},
        {"the code information may hold blanks", "/srv/dl", "a.zip", "code with blanks", C::kNone,
         C::kOk, "STORE /srv/dl a.zip code with blanks"},
        {"a blank in the directory", "/srv/my dl", "a.zip", "x", C::kDirectory, C::kBlank, ""},
        {"a blank in the file name", "/srv/dl", "a b.zip", "x", C::kFileName, C::kBlank, ""},
        {"LF in the directory", "/srv\n", "a", "x", C::kDirectory, C::kLineBreak, ""},
        {"CR in the file name", "d", "a\r", "x", C::kFileName, C::kLineBreak, ""},
        {"LF in the code information", "d", "a", "x\nBYE", C::kCodeInfo, C::kLineBreak, ""},
        {"NUL in the code information", "d", "a", std::string("x\0y", 3), C::kCodeInfo,
         C::kLineBreak, ""},
        {"the first fault is named", "a b", "c\n", "", C::kDirectory, C::kBlank, ""},
    };
    for (const StoreCase& c : cases) {
        const CStoreCommand store = StoreCommand(c.directory, c.fileName, c.codeInfo);
        EXPECT_EQ(store.m_eField, c.field) << c.name;
        EXPECT_EQ(store.m_eFault, c.fault) << c.name;
        EXPECT_EQ(store.Ok(), c.fault == C::kOk) << c.name;
        // Checked for refused rows too: they must leave no partly built command that a caller
        // could send.
        EXPECT_EQ(store.m_strText, c.expected) << c.name;
    }
}

}  // namespace
