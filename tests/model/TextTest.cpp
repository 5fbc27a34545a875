// The German form of the texts the user reads: marked texts become the program's bytes
// (Windows-1252), values go into their placeholders as they are, parts follow each other.
#include <gtest/gtest.h>

#include <string>

#include "model/Text.h"

namespace {

using namespace std::string_literals;

// One row of the table. The name only goes into the failure message, not into the gtest test name,
// so it may hold blanks, commas and a % sign.
struct CGermanCase {
    const char* name;
    CText text;
    // The expected bytes, compared one by one. They are written as \x escapes, and a literal is
    // split wherever the next letter is also a hex digit: in one piece, "\xFC" and the "b" of
    // "berschreitung" would be read as a single, longer escape.
    std::string german;
};

class GermanTextTest : public ::testing::TestWithParam<CGermanCase> {};

TEST_P(GermanTextTest, IsTheProgramsBytes) {
    EXPECT_EQ(GetParam().text.German(), GetParam().german) << GetParam().name;
}

// Marked text is converted while a plain value passes through untouched: "ö" in a mark becomes
// \xF6, but \xFC in a value stays \xFC. A mark given as a value is converted too. Placeholders
// count only in the pattern, so the value "%2 %1" comes out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, GermanTextTest,
    ::testing::Values(
        CGermanCase{"letters beyond ASCII", KX_TR("Zeitüberschreitung: prüfen, Größe"),
                    "Zeit\xFC"
                    "berschreitung: pr\xFC"
                    "fen, Gr\xF6\xDF"
                    "e"},
        CGermanCase{"the quotes and the ellipsis of Windows-1252", KX_TR("„%1“ …").Arg("a"s),
                    "\x84"
                    "a\x93 \x85"},
        CGermanCase{"values in order", KX_TR("%1 von %2 Links").Arg("2"s).Arg("3"s),
                    "2 von 3 Links"},
        CGermanCase{"a placeholder twice and out of order",
                    KX_TR("%2: „%1“, nochmals „%1“").Arg("x"s).Arg("y"s),
                    "y: \x84x\x93, nochmals \x84x\x93"},
        CGermanCase{"a placeholder without its value stays", KX_TR("%1 und %2").Arg("a"s),
                    "a und %2"},
        CGermanCase{"a % that is no placeholder", KX_TR("100 % sicher, %0 und %").Arg("a"s),
                    "100 % sicher, %0 und %"},
        CGermanCase{"a value is never read as a pattern", KX_TR("Fehler: %1").Arg("%2 %1"s),
                    "Fehler: %2 %1"},
        CGermanCase{"a value's bytes as they are",
                    KX_TR("Datei %1")
                        .Arg("gr\xFC\xDF"
                             "e"s),
                    "Datei gr\xFC\xDF"
                    "e"},
        CGermanCase{"a text of ours as a value",
                    KX_TR("STORE: %1 enthält ein Leerzeichen").Arg(KX_TR("Das Feld „Filename:“")),
                    "STORE: Das Feld \x84"
                    "Filename:\x93 enth\xE4lt ein Leerzeichen"},
        CGermanCase{"parts one after the other",
                    KX_TR("Eins.") + CText::Value("\r\n") + KX_TR("Zwei %1").Arg("2"s),
                    "Eins.\r\nZwei 2"},
        CGermanCase{"an Arg after a value follows it", CText::Value("a").Arg("b"s), "ab"},
        CGermanCase{"a character Windows-1252 lacks, as its UTF-8", KX_TR("Ł"), "%C5%81"},
        CGermanCase{"the empty text", CText(), ""}));

TEST(TextTest, AMarkCostsAPointerAndReadsAsItsGerman) {
    constexpr CSource kText = KX_TR("Verbindung geschlossen");
    // Checked at compile time: a mark that carried more than its pointer would break the build,
    // not just the test.
    static_assert(sizeof(kText) == sizeof(const char*));
    EXPECT_EQ(kText.German(), "Verbindung geschlossen");
    EXPECT_EQ(CText(kText).Parts().size(), 1u);
    EXPECT_TRUE(CText().Empty());
    // An empty value still counts as content although it adds no characters; only the default text
    // is Empty().
    EXPECT_FALSE(CText::Value("").Empty());
}

}  // namespace
