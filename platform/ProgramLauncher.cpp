// Command lines of the external programs: resolved here, started detached by QProcess, never
// through a shell.
#include "platform/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include "platform/ProcessProtection.h"
#include "platform/Win1252.h"

namespace {

CLaunchPlan Refused(const QString& why) {
    CLaunchPlan plan;
    plan.m_strError = why;
    return plan;
}

// A program named by a path must be a file we may run.
CLaunchPlan FromPath(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) {
        return Refused(QStringLiteral("not found: ") + path);
    }
    if (file.isDir()) {
        return Refused(QStringLiteral("a folder: ") + path);
    }
    if (!file.isFile() || !file.isExecutable()) {
        return Refused(QStringLiteral("not executable: ") + path);
    }
    CLaunchPlan plan;
    plan.m_bOk = true;
    plan.m_strProgram = file.absoluteFilePath();
    return plan;
}

}  // namespace

bool CProgramLauncher::SplitWords(const QString& text, QStringList& words) {
    words.clear();
    QString word;
    bool inWord = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inWord) {
                words.append(word);
                word.clear();
                inWord = false;
            }
            continue;
        }
        inWord = true;
        if (c == u'\\') {
            if (++i >= n) return false;
            word += text.at(i);
        } else if (c == u'\'') {
            // Everything up to the next single quote, as it stands.
            const qsizetype end = text.indexOf(u'\'', i + 1);
            if (end < 0) return false;
            word += text.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'"') {
            // Up to the next unescaped double quote; \ escapes only what it does in a shell.
            for (++i;; ++i) {
                if (i >= n) return false;
                const QChar q = text.at(i);
                if (q == u'"') break;
                if (q == u'\\' && i + 1 < n) {
                    const QChar next = text.at(i + 1);
                    if (next == u'"' || next == u'\\' || next == u'$' || next == u'`') {
                        word += next;
                        ++i;
                        continue;
                    }
                }
                word += q;
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.append(word);
    return true;
}

CLaunchPlan CProgramLauncher::PlanWords(const QStringList& words) {
    if (words.isEmpty() || words.constFirst().isEmpty()) {
        return Refused(QStringLiteral("empty"));
    }
    const QString& first = words.constFirst();
    CLaunchPlan plan;
    if (first.contains(u'/')) {
        plan = FromPath(first);
    } else {
        const QString found = FindInPath(first);
        plan = found.isEmpty() ? Refused(QStringLiteral("not in PATH: ") + first) : FromPath(found);
    }
    if (plan.m_bOk) {
        plan.m_args = words.mid(1);
    }
    return plan;
}

QStringList CProgramLauncher::SearchFolders(const QByteArray& path) {
    QStringList folders;
    for (const QByteArray& entry : path.split(':')) {
        const QString folder = QFile::decodeName(entry);
        if (!QDir::isAbsolutePath(folder)) {
            continue;  // empty, ".", or relative: the current folder or one below it
        }
        QString clean = QDir::cleanPath(folder);
        if (clean.size() > 1 && clean.endsWith(u'/')) {
            clean.chop(1);
        }
        if (!folders.contains(clean)) {
            folders.append(clean);
        }
    }
    return folders;
}

QString CProgramLauncher::FindInPath(const QString& name) {
    if (name.isEmpty() || name.contains(u'/')) {
        return {};
    }
    QByteArray path = qgetenv("PATH");
    if (path.isNull()) {
        // Unset: what the C library's own search takes then.
        const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
        if (size > 0) {
            path.resize(static_cast<qsizetype>(size));
            ::confstr(_CS_PATH, path.data(), size);
            path.chop(1);  // its NUL
        }
    }
    const QStringList folders = SearchFolders(path);
    // With no folders Qt would search PATH itself, relative entries and all.
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(name, folders);
}

CLaunchPlan CProgramLauncher::Plan(const std::string& commandLine) {
    const QString text = Win1252::ToQString(commandLine);
    // A path picked with "..", blanks and all.
    if (text.contains(u'/')) {
        const CLaunchPlan whole = FromPath(text);
        if (whole.m_bOk) {
            return whole;
        }
    }
    QStringList words;
    if (!SplitWords(text, words)) {
        return Refused(QStringLiteral("an unclosed quote"));
    }
    return PlanWords(words);
}

bool CProgramLauncher::StartPlan(const CLaunchPlan& plan) {
    if (!plan.m_bOk) {
        return false;
    }
    QProcess process;
    process.setProgram(plan.m_strProgram);
    process.setArguments(plan.m_args);
    // A program started from the menu has no business reading the client's input.
    process.setStandardInputFile(QProcess::nullDevice());
    // The program's own core file limit, not the client's 0.
    const CChildCoreLimit coreLimit;
    // Detached: the start fails visibly here when exec fails, and the program is neither
    // watched nor ended with the client.
    return process.startDetached();
}

bool CProgramLauncher::Start(const std::string& commandLine) {
    return StartPlan(Plan(commandLine));
}

CProgramLauncher::EStandard CProgramLauncher::StartInTerminal(const QString& program) {
    // The terminal would open and close at once on a program that is not there. It is
    // handed the path, so that it does not search PATH in its own way.
    const QString found = FindInPath(program);
    if (found.isEmpty()) {
        return EStandard::kProgramMissing;
    }
    QList<QStringList> terminals;
    terminals.append({QStringLiteral("x-terminal-emulator")});
    QStringList chosen;
    const QString fromEnvironment = qEnvironmentVariable("TERMINAL");
    if (!fromEnvironment.isEmpty() && SplitWords(fromEnvironment, chosen) && !chosen.isEmpty()) {
        terminals.append(chosen);
    }
    terminals.append({QStringLiteral("xterm")});
    for (QStringList words : terminals) {
        words << QStringLiteral("-e") << found;
        if (StartPlan(PlanWords(words))) {
            return EStandard::kStarted;
        }
    }
    return EStandard::kNoTerminal;
}
