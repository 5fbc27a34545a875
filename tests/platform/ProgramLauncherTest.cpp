// The external programs' command lines: how they are split and resolved, what starts, and
// that nothing in them reaches a shell. Real starts, of recording stand-ins on a private PATH.
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/ProgramLauncher.h"
#include "platform/Win1252.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/StandInPrograms.h"

namespace {

// Turns text into the Windows-1252 bytes that the stored command lines are made of, so a path
// built as a QString can be put into one.
std::string Bytes(const QString& text) {
    return Win1252::FromQString(text).bytes;
}

}  // namespace

// SplitWords returns whether the text could be split and hands the words back through its second
// argument. Nothing is looked up or started here, so the table checks the quoting rules alone:
// blanks and tabs separate words, quotes and backslashes keep them together, and everything else
// passes through unchanged.
TEST(ProgramLauncherTest, SplitsWordsAsAShellDoesWithoutExpandingAnything) {
    struct Case {
        const char* name;
        QString text;
        QStringList words;
    };
    // Inside double quotes a backslash disappears only before a quote or another backslash. The
    // text "a\"b\\c\d" thus gives a"b\c\d: the first two pairs shrink to one character each, while
    // \d keeps both. Inside single quotes no backslash is special. An empty pair of quotes still
    // makes a word, so prog "" gives two words, the second one empty.
    const Case cases[] = {
        {"plain words",
         QStringLiteral("lftp -u anna host"),
         {QStringLiteral("lftp"), QStringLiteral("-u"), QStringLiteral("anna"),
          QStringLiteral("host")}},
        {"runs of blanks and tabs",
         QStringLiteral("  a \t b  "),
         {QStringLiteral("a"), QStringLiteral("b")}},
        {"double quotes keep blanks",
         QStringLiteral("\"/opt/my tools/ftp\" -v"),
         {QStringLiteral("/opt/my tools/ftp"), QStringLiteral("-v")}},
        {"single quotes keep everything",
         QStringLiteral("echo '$HOME \\ \"x\"'"),
         {QStringLiteral("echo"), QStringLiteral("$HOME \\ \"x\"")}},
        {"backslash escapes a blank",
         QStringLiteral("my\\ prog a"),
         {QStringLiteral("my prog"), QStringLiteral("a")}},
        {"escapes inside double quotes",
         QStringLiteral("\"a\\\"b\\\\c\\d\""),
         {QStringLiteral("a\"b\\c\\d")}},
        {"quotes join a word",
         QStringLiteral("pre\"mid dle\"'post'"),
         {QStringLiteral("premid dlepost")}},
        {"empty quotes are a word",
         QStringLiteral("prog \"\""),
         {QStringLiteral("prog"), QString()}},
        {"shell syntax is plain text",
         QStringLiteral("a;b | c $(d) `e` ~ *"),
         {QStringLiteral("a;b"), QStringLiteral("|"), QStringLiteral("c"), QStringLiteral("$(d)"),
          QStringLiteral("`e`"), QStringLiteral("~"), QStringLiteral("*")}},
        {"nothing", QString(), {}},
    };
    for (const Case& c : cases) {
        QStringList words;
        EXPECT_TRUE(CProgramLauncher::SplitWords(c.text, words)) << c.name;
        EXPECT_EQ(words, c.words) << c.name;
    }
    // A quote left open or a backslash with nothing after it makes the split fail instead of
    // yielding a guessed last word. The list is not checked then, so callers must go by the return
    // value.
    for (const QString& broken :
         {QStringLiteral("'open"), QStringLiteral("\"open"), QStringLiteral("end\\")}) {
        QStringList words;
        EXPECT_FALSE(CProgramLauncher::SplitWords(broken, words)) << broken.toStdString();
    }
}

// Start takes the whole stored text. It first has to see whether that text names a file as it
// stands, and only otherwise split it into a program and arguments and look a bare name up on
// PATH.
TEST(ProgramLauncherTest, StartsTheStoredProgramDetachedWithItsArguments) {
    CStandInPrograms bin;
    // Both the folder and the file name hold a blank. Splitting first would look for a program
    // ending in "my", so the unquoted case passes only if the whole text is tried as a path.
    const QString spaced = bin.AddRecorder(QStringLiteral("my tools/ftp client"));
    const QString onPath = bin.AddRecorder(QStringLiteral("lftp"));
    struct Case {
        const char* name;
        std::string commandLine;
        QString program;
        QStringList args;
    };
    // The last command line is Windows-1252: the bytes FC and DF must arrive at the program as ü
    // and ß. Its literal is broken before the "e" because C++ would otherwise read that letter as
    // one more digit of the hex escape.
    const Case cases[] = {
        // As picked with "..": the whole text is the file, unquoted.
        {"a path with blanks", Bytes(spaced), spaced, {}},
        {"a quoted path with arguments",
         Bytes("\"" + spaced + "\" -n host"),
         spaced,
         {QStringLiteral("-n"), QStringLiteral("host")}},
        {"a name from PATH with arguments",
         "lftp -u 'anna maria' ftp.example",
         onPath,
         {QStringLiteral("-u"), QStringLiteral("anna maria"), QStringLiteral("ftp.example")}},
        {"a letter beyond ASCII",
         "lftp Gr\xFC\xDF"
         "e",
         onPath,
         {QStringLiteral("Grüße")}},
    };
    for (const Case& c : cases) {
        QFile::remove(c.program + QStringLiteral(".args"));
        ASSERT_TRUE(CProgramLauncher::Start(c.commandLine)) << c.name;
        // The program runs detached, so Start returning true says nothing yet about what it
        // received. The record has to be waited for before its words can be compared.
        const auto args = CStandInPrograms::WaitForArgs(c.program);
        ASSERT_TRUE(args.has_value()) << c.name;
        EXPECT_EQ(*args, c.args) << c.name;
    }
}

// Each line would make a shell run touch and create the marker. With no shell in between, the same
// characters are plain arguments of rec, which shows in two ways: the recorder lists them and the
// marker stays absent.
TEST(ProgramLauncherTest, ShellSyntaxInTheTextRunsNothingExtra) {
    CStandInPrograms bin;
    const QString rec = bin.AddRecorder(QStringLiteral("rec"));
    // The marker's path goes into the command lines unquoted and is expected back as one word, so
    // it must hold no blank, quote or backslash. The lines name touch by its full path, so a shell
    // would find it even with the private PATH in force.
    const QString marker = QDir(bin.Bin()).filePath(QStringLiteral("marker"));
    const std::string m = Bytes(marker);
    struct Case {
        const char* name;
        std::string commandLine;
        QStringList args;
    };
    // Words break at blanks only. "rec one; /usr/bin/touch M" gives the arguments "one;",
    // "/usr/bin/touch" and M, with the semicolon still attached, and in "$(/usr/bin/touch M)" the
    // closing bracket stays on the end of M.
    const Case cases[] = {
        {"a second command after ;",
         "rec one; /usr/bin/touch " + m,
         {QStringLiteral("one;"), QStringLiteral("/usr/bin/touch"), marker}},
        {"command substitution",
         "rec $(/usr/bin/touch " + m + ")",
         {QStringLiteral("$(/usr/bin/touch"), marker + ")"}},
        {"backticks",
         "rec `/usr/bin/touch " + m + "`",
         {QStringLiteral("`/usr/bin/touch"), marker + "`"}},
        {"a pipe and a redirection",
         "rec | /usr/bin/touch " + m + " > " + m,
         {QStringLiteral("|"), QStringLiteral("/usr/bin/touch"), marker, QStringLiteral(">"),
          marker}},
        {"ampersands",
         "rec && /usr/bin/touch " + m + " &",
         {QStringLiteral("&&"), QStringLiteral("/usr/bin/touch"), marker, QStringLiteral("&")}},
    };
    for (const Case& c : cases) {
        QFile::remove(rec + QStringLiteral(".args"));
        ASSERT_TRUE(CProgramLauncher::Start(c.commandLine)) << c.name;
        const auto args = CStandInPrograms::WaitForArgs(rec);
        ASSERT_TRUE(args.has_value()) << c.name;
        EXPECT_EQ(*args, c.args) << c.name;
        // Looked at only after the arguments have arrived, when rec has certainly run. Checking
        // right after Start could pass merely because nothing had happened yet.
        EXPECT_FALSE(QFile::exists(marker)) << c.name;
    }
    // A whole text that is no file is split, never run as a path with its blanks.
    EXPECT_FALSE(QFile::exists(marker));
}

// Plan resolves a command line and explains a refusal in m_strError, and Start must refuse the
// same texts. Both are asked for each case so that they cannot drift apart.
TEST(ProgramLauncherTest, AStartThatCannotWorkFailsBeforeAnythingRuns) {
    CStandInPrograms bin;
    const QString plain = bin.AddPlainFile(QStringLiteral("not executable"));
    const QString folder = bin.AddFolder(QStringLiteral("a folder"));
    struct Case {
        const char* name;
        std::string commandLine;
    };
    // The cases fail at different stages. An open quote cannot be split, three blanks split into
    // no words, and empty quotes give an empty program name followed by "arg". The others name
    // something that is missing, is a folder or lacks the right to be executed. "a folder" is
    // quoted to stay one word, so it is looked up by name like a program.
    const Case cases[] = {
        {"empty", ""},
        {"blanks only", "   "},
        {"empty quotes", "\"\" arg"},
        {"a missing path", Bytes(bin.Bin() + "/missing/ftp")},
        {"a name not on PATH", "no-such-program -v"},
        {"a folder", Bytes(folder)},
        {"a folder by name", "\"a folder\""},
        {"a file that cannot be run", Bytes(plain)},
        {"an unclosed quote", "\"lftp -v"},
    };
    for (const Case& c : cases) {
        const CLaunchPlan plan = CProgramLauncher::Plan(c.commandLine);
        EXPECT_FALSE(plan.m_bOk) << c.name;
        EXPECT_FALSE(plan.m_strError.isEmpty()) << c.name;
        EXPECT_FALSE(CProgramLauncher::Start(c.commandLine)) << c.name;
    }
    EXPECT_FALSE(CStandInPrograms::WasStarted(plain));
}

TEST(ProgramLauncherTest, StandardProgramRunsInTheDesktopsTerminal) {
    using E = CProgramLauncher::EStandard;
    {
        CStandInPrograms bin;
        const QString ftp = bin.AddRecorder(QStringLiteral("ftp"));
        const QString debian = bin.AddRecorder(QStringLiteral("x-terminal-emulator"));
        const QString xterm = bin.AddRecorder(QStringLiteral("xterm"));
        // $TERMINAL names a terminal that does exist here. If it were preferred to the Debian
        // alternative, xterm would start and the checks below would fail.
        qputenv("TERMINAL", "xterm");
        EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")), E::kStarted);
        const auto args = CStandInPrograms::WaitForArgs(debian);
        ASSERT_TRUE(args.has_value());
        // The program's path: the terminal does no search of its own.
        EXPECT_EQ(*args, (QStringList{QStringLiteral("-e"), ftp}));
        // A start that must not happen cannot be waited for, so the event loop runs for a short
        // while to give a wrong second terminal time to leave its record.
        RunFor(100);
        EXPECT_FALSE(CStandInPrograms::WasStarted(xterm)) << "one terminal only";
    }
    {
        // No Debian alternative: the terminal named in $TERMINAL, with its own arguments.
        CStandInPrograms bin;
        const QString telnet = bin.AddRecorder(QStringLiteral("telnet"));
        const QString chosen = bin.AddRecorder(QStringLiteral("my term"));
        // The value is split like a command line, so the path with its blank needs the quotes. The
        // terminal's own arguments come first, then -e and the program: --hold, -e, telnet's path.
        qputenv("TERMINAL", QFile::encodeName("'" + chosen + "' --hold"));
        EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("telnet")), E::kStarted);
        const auto args = CStandInPrograms::WaitForArgs(chosen);
        ASSERT_TRUE(args.has_value());
        EXPECT_EQ(*args, (QStringList{QStringLiteral("--hold"), QStringLiteral("-e"), telnet}));
    }
    {
        // Neither: xterm.
        CStandInPrograms bin;
        const QString ftp = bin.AddRecorder(QStringLiteral("ftp"));
        const QString xterm = bin.AddRecorder(QStringLiteral("xterm"));
        EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")), E::kStarted);
        const auto args = CStandInPrograms::WaitForArgs(xterm);
        ASSERT_TRUE(args.has_value());
        EXPECT_EQ(*args, (QStringList{QStringLiteral("-e"), ftp}));
    }
    {
        CStandInPrograms bin;
        bin.AddRecorder(QStringLiteral("ftp"));
        // The program itself is found, but $TERMINAL leads nowhere and no xterm is there to fall
        // back on. The result tells this apart from a missing program.
        qputenv("TERMINAL", "no-such-terminal");
        EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")), E::kNoTerminal);
    }
    {
        CStandInPrograms bin;
        const QString xterm = bin.AddRecorder(QStringLiteral("xterm"));
        // With a terminal at hand but no ftp, the program is looked up before a terminal opens.
        // Otherwise the user would get a window that has nothing to run.
        EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")), E::kProgramMissing);
        RunFor(100);
        EXPECT_FALSE(CStandInPrograms::WasStarted(xterm));
    }
}

// Only PATH's absolute folders are searched: an empty entry, "." or a relative one would name
// the current folder (or one below it), wherever the client was started, and an "ftp" lying
// there must not run from Programme > Ftp, neither as the stored program nor as the standard
// one in the terminal.
TEST(ProgramLauncherTest, OnlyAbsoluteFoldersOfPathAreSearched) {
    struct FolderCase {
        const char* path;
        QStringList folders;
    };
    // SearchFolders keeps the order, drops what is not absolute, tidies the rest and lists a
    // folder once. In the fourth case "bin", "./tools" and "../x" go, "/opt/a/" loses its slash
    // and "/opt/b/../c" becomes "/opt/c". A PATH with nothing absolute gives an empty list, not
    // the current folder.
    const FolderCase folders[] = {
        {"/usr/local/bin:/usr/bin", {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin")}},
        {".:/usr/bin", {QStringLiteral("/usr/bin")}},
        {":/usr/bin::", {QStringLiteral("/usr/bin")}},
        {"bin:./tools:../x:/opt/a/:/opt/b/../c",
         {QStringLiteral("/opt/a"), QStringLiteral("/opt/c")}},
        {"/usr/bin:/usr/bin/", {QStringLiteral("/usr/bin")}},
        {"", {}},
        {".", {}},
    };
    for (const FolderCase& c : folders) {
        EXPECT_EQ(CProgramLauncher::SearchFolders(c.path), c.folders) << c.path;
    }

    CStandInPrograms bin;
    const QString ftp = bin.AddRecorder(QStringLiteral("ftp"));
    const QString terminal = bin.AddRecorder(QStringLiteral("x-terminal-emulator"));
    // The folder the client runs in holds an "ftp" too, and so does a folder below it.
    const QString start = QDir(bin.Bin()).filePath(QStringLiteral("start"));
    const QString here = bin.AddRecorder(QStringLiteral("start/ftp"));
    const QString below = bin.AddRecorder(QStringLiteral("start/tools/ftp"));
    // The current folder belongs to the whole process, so it is remembered here and set back at
    // the end for the tests that follow.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(start));
    const QByteArray abs = QFile::encodeName(bin.Bin());
    struct Case {
        const char* name;
        QByteArray path;
        bool found;  // the ftp of the stand-ins' folder; otherwise none
    };
    // "tools" is relative to the start folder and would lead to start/tools/ftp, while "." and an
    // empty entry would lead to start/ftp. Where the absolute folder is listed as well, its ftp
    // must win even from last place.
    const Case cases[] = {
        {"\".\" first", ".:" + abs, true},
        {"an empty entry first", ":" + abs, true},
        {"an empty entry last", abs + ":", true},
        {"a relative folder first", "tools:" + abs, true},
        {"\".\" alone", ".", false},
        {"an empty entry alone", "", false},
        {"a relative folder alone", "tools", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("PATH", c.path);
        EXPECT_EQ(CProgramLauncher::FindInPath(QStringLiteral("ftp")), c.found ? ftp : QString());
        const CLaunchPlan plan = CProgramLauncher::Plan("ftp -v");
        EXPECT_EQ(plan.m_bOk, c.found);
        if (c.found) {
            EXPECT_EQ(plan.m_strProgram, ftp);
            // Several cases start the same terminal, so the earlier record must go before this
            // start is waited for.
            QFile::remove(terminal + QStringLiteral(".args"));
            EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")),
                      CProgramLauncher::EStandard::kStarted);
            const auto args = CStandInPrograms::WaitForArgs(terminal);
            ASSERT_TRUE(args.has_value());
            EXPECT_EQ(*args, (QStringList{QStringLiteral("-e"), ftp}));
        } else {
            EXPECT_FALSE(CProgramLauncher::Start("ftp"));
            EXPECT_EQ(CProgramLauncher::StartInTerminal(QStringLiteral("ftp")),
                      CProgramLauncher::EStandard::kProgramMissing);
        }
    }
    // Both decoys are checked once, after all cases, with a pause so that a late start is still
    // noticed.
    RunFor(100);
    EXPECT_FALSE(CStandInPrograms::WasStarted(here));
    EXPECT_FALSE(CStandInPrograms::WasStarted(below));
    ASSERT_TRUE(QDir::setCurrent(before));
}
