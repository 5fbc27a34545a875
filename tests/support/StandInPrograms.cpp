// The stand-in programs of the tests.
#include "tests/support/StandInPrograms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/EventLoopWaits.h"

namespace {

// Each argument on a line of its own, written under a temporary name and renamed, so a
// reader never sees half a file. Only absolute paths: PATH holds the stand-ins alone.
const char kRecorder[] =
    "#!/bin/sh\n"
    "out=\"$0.args\"\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.part\"\n"
    "/bin/mv \"$out.part\" \"$out\"\n";

// Must agree with "$0.args" in the script: a recorder started as /tmp/x/ftp notes its arguments in
// /tmp/x/ftp.args.
QString ArgsFile(const QString& path) {
    return path + QStringLiteral(".args");
}

}  // namespace

CStandInPrograms::CStandInPrograms() {
    m_oldPath = qgetenv("PATH");
    // Kept apart from the value, since qgetenv gives an empty array for an unset variable and for
    // an empty one alike.
    m_bHadTerminal = qEnvironmentVariableIsSet("TERMINAL");
    m_oldTerminal = qgetenv("TERMINAL");
    qputenv("PATH", QFile::encodeName(m_dir.path()));
    qunsetenv("TERMINAL");
}

CStandInPrograms::~CStandInPrograms() {
    qputenv("PATH", m_oldPath);
    if (m_bHadTerminal) {
        qputenv("TERMINAL", m_oldTerminal);
    } else {
        qunsetenv("TERMINAL");
    }
}

QString CStandInPrograms::AddRecorder(const QString& relativePath) {
    const QString path = QDir(m_dir.path()).filePath(relativePath);
    // `relativePath` may lead through subfolders, which have to exist before the file can be
    // opened for writing.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(kRecorder);
        // Closing writes out the buffered script, so the file is complete before it becomes
        // executable.
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return path;
}

// Holds the same script as a recorder, but never gets the execute permission, so a start fails for
// that reason alone.
QString CStandInPrograms::AddPlainFile(const QString& relativePath) {
    const QString path = QDir(m_dir.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(kRecorder);
    }
    return path;
}

QString CStandInPrograms::AddFolder(const QString& relativePath) {
    const QString path = QDir(m_dir.path()).filePath(relativePath);
    QDir().mkpath(path);
    return path;
}

std::optional<QStringList> CStandInPrograms::WaitForArgs(const QString& path, int boundMs) {
    if (!RunUntil([&] { return QFile::exists(ArgsFile(path)); }, boundMs)) {
        return std::nullopt;
    }
    QFile f(ArgsFile(path));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // The arguments "-l" and "host" stand in the file as "-l\nhost\n" and split into "-l", "host"
    // and "". A start without arguments leaves an empty file, which ends as an empty list, not as
    // nullopt.
    QStringList args = QString::fromUtf8(f.readAll()).split(u'\n');
    args.removeLast();  // after the last line end
    return args;
}

bool CStandInPrograms::WasStarted(const QString& path) {
    // The .part file counts too: it is there from the script's first write until the rename, while
    // .args is still missing.
    return QFile::exists(ArgsFile(path)) || QFile::exists(ArgsFile(path) + ".part");
}
