// The start of the external FTP and telnet programs. The stored text is a command line, run
// without a shell: nothing in it is expanded or executed beyond the one program it names.
// Started programs run detached: the client does not watch them, and they outlive it.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

// What a command line would start, or why it cannot.
struct CLaunchPlan {
    bool m_bOk = false;
    QString m_strProgram;  // the resolved path
    QStringList m_args;
    // Why not, for the developer; the user is only asked whether the standard program
    // should start instead.
    QString m_strError;
};

class CProgramLauncher {
public:
    // How the standard program's start ended.
    enum class EStandard { kStarted, kProgramMissing, kNoTerminal };

    // `commandLine` is Windows-1252. When the whole text is the path of an executable file,
    // that file (a path with blanks needs no quotes); otherwise the text split into words as
    // a shell splits them (blanks separate, '…' and "…" quote, \ escapes), the first word
    // the program (searched in PATH's absolute folders when it holds no '/') and the others
    // its arguments.
    // Nothing is expanded: $, `, ;, |, * and ~ are plain characters.
    static CLaunchPlan Plan(const std::string& commandLine);
    // Starts the plan detached; false when the text is empty, names nothing that can run
    // (missing, a folder, not executable), or the start itself failed.
    static bool Start(const std::string& commandLine);
    // A console program by its bare name ("ftp", "telnet") in the desktop's terminal:
    // x-terminal-emulator (Debian's choice), else the command in $TERMINAL, else xterm,
    // each given "-e <program's path>" (found as FindInPath finds it, so the terminal does
    // no search of its own).
    static EStandard StartInTerminal(const QString& program);

    // The words of `text` as a shell splits them, without any expansion. False for an
    // unclosed quote or a lone backslash at the end.
    static bool SplitWords(const QString& text, QStringList& words);

    // The folders of a PATH value that a bare program name is looked up in: its absolute
    // entries only. To a shell an empty entry or "." is the current folder and a relative
    // one a folder below it; the client's current folder is wherever it was started (or a
    // file dialog left it), and a program lying there must not run in place of the one meant.
    static QStringList SearchFolders(const QByteArray& path);
    // The executable `name` (a bare name, no '/') in the folders of PATH (the system's
    // default path when PATH is unset); empty when none holds it.
    static QString FindInPath(const QString& name);

private:
    static CLaunchPlan PlanWords(const QStringList& words);
    static bool StartPlan(const CLaunchPlan& plan);
};
