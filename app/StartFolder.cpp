// The start folder of this start.
#include "app/StartFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/CommandLine.h"
#include "model/Stores.h"

namespace {

// Turns the command line into one existing folder with its links resolved, or into an error text
// for the user. Resolve chooses between a named folder, the user's data folder and the working
// folder; the first two are created when missing, the last is not. Whichever is chosen passes
// through Canonical unless creating it failed. On failure m_strError is set and m_strPath stays
// empty.
QString SystemError(int error) {
    return QString::fromLocal8Bit(SystemErrorText(error).c_str());
}

// `path` as it is once every link is resolved, or an error.
CStartFolder Canonical(const QString& path, bool created) {
    CStartFolder folder;
    folder.m_bCreated = created;
    const QFileInfo info(path);
    if (!info.isDir()) {
        folder.m_strError = QStringLiteral("„%1“ ist kein Ordner.").arg(path);
        return folder;
    }
    folder.m_strPath = info.canonicalFilePath();
    if (folder.m_strPath.isEmpty()) {
        folder.m_strError = QStringLiteral("Der Ordner „%1“ ist nicht erreichbar.").arg(path);
        return folder;
    }
    // Both sides are compared with their links resolved, so reaching the data folder through a
    // link still counts as the default. A data folder that does not exist gives an empty string
    // and matches nothing.
    const QString user = QFileInfo(CStartFolder::UserDataFolderPath()).canonicalFilePath();
    folder.m_bDefault = !user.isEmpty() && user == folder.m_strPath;
    return folder;
}

// Creates `path` and the folders above it; the last one with `mode` (less the umask).
bool MakeFolder(const QString& path, mode_t mode, QString& error) {
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code ec;
    if (native.has_parent_path()) {
        // Folders above the last get the default mode, not `mode`; ones already there are no
        // error.
        std::filesystem::create_directories(native.parent_path(), ec);
        if (ec) {
            error = QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: %2")
                        .arg(path, SystemError(ec.value()));
            return false;
        }
    }
    // EEXIST is success, as another start may have created it meanwhile; a plain file of that name
    // is refused later by Canonical.
    if (::mkdir(native.c_str(), mode) != 0 && errno != EEXIST) {
        error = QStringLiteral("Der Ordner „%1“ konnte nicht angelegt werden: %2")
                    .arg(path, SystemError(errno));
        return false;
    }
    return true;
}

}  // namespace

std::string CStartFolder::NativePath() const {
    return QFile::encodeName(m_strPath).toStdString();
}

QString CStartFolder::WindowTitle() const {
    const QString base = QStringLiteral("Kavex Client");
    if (m_bDefault || m_strPath.isEmpty()) return base;
    // For example, /home/a/Links gives "Links" after the dash.
    QString name = QFileInfo(m_strPath).fileName();
    if (name.isEmpty()) name = m_strPath;  // the root folder
    return base + QStringLiteral(" — ") + name;
}

QString CStartFolder::WorkingFolder() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    // Empty tells Resolve to fall back to the home folder.
    if (ec || cwd.empty()) return {};
    return QFile::decodeName(QByteArray::fromStdString(cwd.string()));
}

QString CStartFolder::UserDataFolderPath() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is not to be used, says the XDG base directory rule.
    const QString base = !xdg.isEmpty() && QDir::isAbsolutePath(xdg)
                             ? xdg
                             : QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/kavex-client"));
}

CStartFolder CStartFolder::UserDataFolder() {
    const QString path = UserDataFolderPath();
    const bool missing = !QFileInfo::exists(path);
    if (missing) {
        QString error;
        // The list and the settings are the user's own business.
        if (!MakeFolder(path, 0700, error)) {
            CStartFolder folder;
            folder.m_strError = error;
            return folder;
        }
    }
    return Canonical(path, missing);
}

CStartFolder CStartFolder::Named(const QString& path, const QString& workingFolder) {
    const QString base = workingFolder.isEmpty() ? QDir::homePath() : workingFolder;
    // An absolute `path` ignores the base; "../b" from /home/a becomes /home/b.
    const QString absolute = QDir::cleanPath(QDir(base).absoluteFilePath(path));
    const QFileInfo info(absolute);
    // exists() follows links, so a dangling link needs the second test: it is not created through,
    // and Canonical reports it as no folder.
    const bool missing = !info.exists() && !info.isSymLink();
    if (missing) {
        QString error;
        // With a umask of 022 this gives 0755.
        if (!MakeFolder(absolute, 0777, error)) {
            CStartFolder folder;
            folder.m_strError = error;
            return folder;
        }
    }
    return Canonical(absolute, missing);
}

CStartFolder CStartFolder::Resolve(const CCommandLine& line, const QString& workingFolder) {
    // A named folder wins even when started from the menu.
    if (!line.m_strFolder.isEmpty()) return Named(line.m_strFolder, workingFolder);
    if (line.m_bFromMenu) return UserDataFolder();
    // A working folder that is gone: the home folder, as the window has always done.
    return Canonical(workingFolder.isEmpty() ? QDir::homePath() : workingFolder, false);
}
