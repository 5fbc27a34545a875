// The marked texts as the tool finds them in code (literals decoded as the compiler does,
// marks in comments, other literals and preprocessor lines ignored, texts the program cannot
// hold refused), and a catalog kept in step with them: the check names every text missing,
// unfinished or obsolete, and the update brings new texts in unfinished and keeps the rest.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translations/catalog/Catalog.h"
#include "translations/catalog/SourceScanner.h"

namespace {

// Tests the catalog tool in two layers. A table of small code pieces goes through ScanSource, and
// the texts, lines and problems found are compared with those of the case. The catalog tests share
// one set of program texts, run it against catalogs built by hand through Merge and Check, and
// compare the messages with the exact wording expected. The last test writes a catalog with ToTs
// and reads it back with CCatalog::Read.
struct CScanCase {
    const char* name;
    const char* code;
    // The texts expected in the order they stand in the code, in UTF-8, with escapes decoded and
    // neighbouring literals joined.
    std::vector<std::string> texts;
    // The line of each text, counted from 1. An empty list leaves the lines uncompared, for cases
    // that are about something else.
    std::vector<int> lines;
    const char* problem;  // part of the one problem expected, or nullptr for none
};

class ScanTest : public ::testing::TestWithParam<CScanCase> {};

// The case's name goes into the messages because the generated test names carry just an index. The
// texts are compared in the problem cases too, where none are expected.
TEST_P(ScanTest, FindsTheMarkedTexts) {
    const CScanCase& c = GetParam();
    const CScanResult scan = ScanSource(c.code);
    std::vector<std::string> texts;
    std::vector<int> lines;
    for (const CFoundText& t : scan.m_texts) {
        texts.push_back(t.m_strUtf8);
        lines.push_back(t.m_iLine);
    }
    EXPECT_EQ(texts, c.texts) << c.name;
    if (!c.lines.empty()) {
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    if (c.problem == nullptr) {
        EXPECT_TRUE(scan.m_problems.empty())
            << c.name << ": " << (scan.m_problems.empty() ? "" : scan.m_problems[0].m_strWhat);
    } else {
        // An ASSERT, since the next check reads m_problems[0], which is not there when nothing was
        // found.
        ASSERT_EQ(scan.m_problems.size(), 1u) << c.name;
        EXPECT_NE(scan.m_problems[0].m_strWhat.find(c.problem), std::string::npos)
            << c.name << ": " << scan.m_problems[0].m_strWhat;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTest,
    ::testing::Values(
        CScanCase{"one text", "f(KX_TR(\"Verbunden\"));", {"Verbunden"}, {1}, nullptr},
        CScanCase{"literals joined across lines and comments",
                  "\n\nx = KX_TR(\"Zeit\"  // eins\n  /* zwei */ \"überschreitung\");",
                  {"Zeitüberschreitung"},
                  {3},
                  nullptr},
        CScanCase{"escapes as the compiler reads them",
                  "KX_TR(\"a\\r\\nb\\t\\\"c\\\" \\\\ \\u00fc \\101\")",
                  {"a\r\nb\t\"c\" \\ ü A"},
                  {},
                  nullptr},
        CScanCase{"a raw literal", "KX_TR(R\"x(roh\\n \"da\")x\")", {"roh\\n \"da\""}, {}, nullptr},
        CScanCase{"marks in comments are none",
                  "// KX_TR(\"nein\")\n/* KX_TR(\"nein\")\n */ KX_TR(\"ja\")",
                  {"ja"},
                  {3},
                  nullptr},
        CScanCase{
            "marks in literals are none",
            "s = \"KX_TR(\\\"nein\\\")\"; c = '\"'; r = R\"(KX_TR(\"nein\"))\"; KX_TR(\"ja\")",
            {"ja"},
            {},
            nullptr},
        CScanCase{"the definition of the mark is no mark",
                  "#define KX_TR(utf8) \\\n  (::CSource{utf8})\nKX_TR(\"ja\")",
                  {"ja"},
                  {3},
                  nullptr},
        CScanCase{"other names and digit separators",
                  "MY_KX_TR(\"a\"); KX_TRX(\"b\"); 1'000; "
                  "KX_TR(\"c\")",
                  {"c"},
                  {},
                  nullptr},
        CScanCase{
            "a text written as Windows-1252 bytes", "KX_TR(\"Zeit\\xFC\")", {}, {}, "not UTF-8"},
        CScanCase{"a character the German texts cannot hold", "KX_TR(\"Łódź\")", {}, {}, "U+0141"},
        CScanCase{"a variable instead of the text", "KX_TR(text)", {}, {}, "string literals only"},
        CScanCase{"a text and more", "KX_TR(\"a\" + b)", {}, {}, "string literals only"},
        CScanCase{"an empty text", "KX_TR(\"\")", {}, {}, "empty"},
        CScanCase{"the mark without its parentheses", "auto m = KX_TR;", {}, {}, "parentheses"}));

// The tests address texts, entries and problems by position, so the order of the Add calls in
// SetUp is part of what they expect: 0 is "Verbunden", 1 the text with %1, 2 the one with a line
// end.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_texts.Add(QStringLiteral("Verbunden"), QStringLiteral("app/A.cpp"), 3);
        m_texts.Add(QString::fromUtf8("Die Datei „%1“ fehlt"), QStringLiteral("app/B.cpp"), 7);
        m_texts.Add(QStringLiteral("Zeile\r\nzwei"), QStringLiteral("net/C.cpp"), 9);
        m_texts.Add(QStringLiteral("Verbunden"), QStringLiteral("res/D.dlg"), 0);
    }
    QString Joined(const QStringList& lines) const { return lines.join(u'\n'); }

    CProgramTexts m_texts;
    // Neither folder has to exist, since Merge only computes paths from them: /src/app/A.cpp seen
    // from /src/translations is ../app/A.cpp.
    const QString m_root = QStringLiteral("/src");
    const QString m_dir = QStringLiteral("/src/translations");
};

TEST_F(CatalogTest, AnEmptyCatalogLacksEveryTextAndTheCheckNamesThemWithTheirPlace) {
    CCatalog catalog;
    catalog.m_strLanguage = QStringLiteral("en");
    const QStringList problems = Check(catalog, m_texts, QStringLiteral("kavex_en.ts"));
    // Four Add calls gave three texts, so three are missing; the ASSERT also guards the indexes
    // below.
    ASSERT_EQ(problems.size(), 3) << Joined(problems).toStdString();
    EXPECT_EQ(problems[0],
              QStringLiteral("kavex_en.ts: no English for \"Verbunden\" (app/A.cpp:3): "
                             "the catalog lacks this text"));
    // The carriage return and line feed appear as the visible signs \r and \n, which keeps a
    // message on one line.
    EXPECT_TRUE(problems[2].contains(QStringLiteral("\"Zeile\\r\\nzwei\" (net/C.cpp:9)")));
}

TEST_F(CatalogTest, TheUpdateBringsNewTextsInUnfinishedAndTheCheckPassesOnceTranslated) {
    // The old catalog shares one text with the program and has one of its own, so a single merge
    // shows all three outcomes: "Verbunden" keeps its translation, "Weg" is dropped, and the other
    // two texts come in new.
    CCatalog old;
    old.m_strLanguage = QStringLiteral("en");
    old.m_entries << CCatalogEntry{
        QStringLiteral("Verbunden"), QStringLiteral("Connected"), {}, {}, {}};
    old.m_entries << CCatalogEntry{QStringLiteral("Weg"), QStringLiteral("Gone"), {}, {}, {}};
    QStringList report;
    CCatalog merged = Merge(old, m_texts, m_dir, m_root, report);
    ASSERT_EQ(merged.m_entries.size(), 3);
    EXPECT_EQ(merged.m_entries[0].m_strTranslation, QStringLiteral("Connected"));
    // The locations come from the program's texts alone; the old entry had none.
    EXPECT_EQ(merged.m_entries[0].m_locations, (QStringList{"../app/A.cpp", "../res/D.dlg"}));
    EXPECT_EQ(merged.m_entries[1].m_strType, QStringLiteral("unfinished"));
    // New texts are reported first, in the program's order, and dropped entries after them.
    EXPECT_EQ(Joined(report),
              QString::fromUtf8("new, to translate: \"Die Datei „%1“ fehlt\" (app/B.cpp:7)\n"
                                "new, to translate: \"Zeile\\r\\nzwei\" (net/C.cpp:9)\n"
                                "dropped, no longer in the program: \"Weg\" (was \"Gone\")"));
    QStringList problems = Check(merged, m_texts, QStringLiteral("kavex_en.ts"));
    // "Verbunden" is no problem, as its empty type was carried over and counts as finished.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].startsWith(QString::fromUtf8(
        "kavex_en.ts: unfinished: \"Die Datei „%1“ fehlt\" (app/B.cpp:7) has no English yet")));

    merged.m_entries[1].m_strTranslation = QString::fromUtf8("The file “%1” is missing");
    // Filling in the translation is not enough: Check also goes by the type, so "unfinished" must
    // be cleared as well.
    merged.m_entries[1].m_strType.clear();
    merged.m_entries[2].m_strTranslation = QStringLiteral("Line\r\ntwo");
    merged.m_entries[2].m_strType.clear();
    EXPECT_TRUE(Check(merged, m_texts, QStringLiteral("kavex_en.ts")).isEmpty());

    // A translation must put every value somewhere, and no other.
    merged.m_entries[1].m_strTranslation = QStringLiteral("The file %2 is missing");
    // The German has the placeholder set {1}, the translation {2}; one message names both sides.
    problems = Check(merged, m_texts, QStringLiteral("kavex_en.ts"));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].endsWith(QStringLiteral("uses the placeholders %2, the German %1")))
        << problems[0].toStdString();
}

TEST_F(CatalogTest, AnEntryTheProgramNoLongerHasIsObsolete) {
    CCatalog catalog;
    catalog.m_strLanguage = QStringLiteral("en");
    for (const CProgramText& t : m_texts.Texts()) {
        // "x %1" fits only the text that has a %1. The other two would be reported for a
        // placeholder the German lacks, so they get plain translations below, leaving the obsolete
        // entries as the only problems.
        catalog.m_entries << CCatalogEntry{t.m_strSource, QStringLiteral("x %1"), {}, {}, {}};
    }
    catalog.m_entries[0].m_strTranslation = QStringLiteral("Connected");
    catalog.m_entries[2].m_strTranslation = QStringLiteral("Line two");
    catalog.m_entries << CCatalogEntry{QStringLiteral("Weg"), QStringLiteral("Gone"), {}, {}, {}};
    // "Alt" is both marked vanished and unknown to the program, yet is expected to be named once.
    catalog.m_entries << CCatalogEntry{
        QStringLiteral("Alt"), QStringLiteral("Old"), QStringLiteral("vanished"), {}, {}};
    const QStringList problems = Check(catalog, m_texts, QStringLiteral("kavex_en.ts"));
    EXPECT_EQ(Joined(problems),
              QStringLiteral("kavex_en.ts: obsolete entry \"Weg\": the program no longer has this "
                             "text\nkavex_en.ts: obsolete entry \"Alt\": the program no longer has "
                             "this text"));
}

TEST_F(CatalogTest, TheTsFileReadsBackAsWritten) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kavex_en.ts"));
    CCatalog catalog;
    QString error;
    // A catalog not made yet is an empty one of the language its name says.
    ASSERT_TRUE(CCatalog::Read(path, catalog, error));
    // The file does not exist yet, so the language can only come from its name: kavex_en.ts gives
    // "en".
    EXPECT_EQ(catalog.m_strLanguage, QStringLiteral("en"));
    EXPECT_TRUE(catalog.m_entries.isEmpty());

    // Source and translation hold the characters XML needs escaped and a CR LF, which would come
    // back as a bare line feed if the carriage return were written as it is.
    catalog.m_entries << CCatalogEntry{QStringLiteral("Zeile\r\nzwei <&> \"'"),
                                       QStringLiteral("Line\r\ntwo <&> \"'"),
                                       {},
                                       QStringLiteral("a note"),
                                       {"../net/C.cpp"}};
    // The opposite case: no translation, a type, a letter outside ASCII, and two locations whose
    // order must survive.
    catalog.m_entries << CCatalogEntry{QString::fromUtf8("Größe"),
                                       {},
                                       QStringLiteral("unfinished"),
                                       {},
                                       {"../res/D.dlg", "../app/A.cpp"}};
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(catalog.ToTs());
    f.close();
    CCatalog read;
    ASSERT_TRUE(CCatalog::Read(path, read, error)) << error.toStdString();
    ASSERT_EQ(read.m_entries.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.m_entries[i].m_strSource, catalog.m_entries[i].m_strSource);
        EXPECT_EQ(read.m_entries[i].m_strTranslation, catalog.m_entries[i].m_strTranslation);
        EXPECT_EQ(read.m_entries[i].m_strType, catalog.m_entries[i].m_strType);
        EXPECT_EQ(read.m_entries[i].m_strTranslatorComment,
                  catalog.m_entries[i].m_strTranslatorComment);
        EXPECT_EQ(read.m_entries[i].m_locations, catalog.m_entries[i].m_locations);
    }
    // Writing the result again also covers what the field checks leave out, such as the language.
    EXPECT_EQ(read.ToTs(), catalog.ToTs());
}

}  // namespace
