// Stand-ins for external programs: small scripts in a private folder that note the arguments
// they were started with, and PATH pointed at that folder alone while the object lives, so
// that no test ever starts a real terminal, ftp or telnet.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

class CStandInPrograms {
public:
    // PATH becomes the stand-ins' folder, and TERMINAL is unset, until destruction.
    CStandInPrograms();
    ~CStandInPrograms();
    CStandInPrograms(const CStandInPrograms&) = delete;
    CStandInPrograms& operator=(const CStandInPrograms&) = delete;

    // The folder on PATH.
    QString Bin() const { return m_dir.path(); }
    // A recording script at `relativePath` below the folder (made executable); its path.
    QString AddRecorder(const QString& relativePath);
    // A file that is not executable, and a folder, for the starts that must fail.
    QString AddPlainFile(const QString& relativePath);
    QString AddFolder(const QString& relativePath);

    // The arguments the recorder at `path` was started with, once it has written them
    // (waiting in the event loop up to `boundMs`); nothing when it was not started.
    static std::optional<QStringList> WaitForArgs(const QString& path, int boundMs = 10000);
    // True when the recorder has been started (no waiting).
    static bool WasStarted(const QString& path);

private:
    QTemporaryDir m_dir;
    QByteArray m_oldPath;
    QByteArray m_oldTerminal;
    bool m_bHadTerminal = false;
};
