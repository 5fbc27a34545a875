// The user's preferences in QSettings.
#include "app/UserPreferences.h"

namespace {
// These names are stored in the user's file: renaming one makes the value kept under the old name
// read as unset.
const char* const kAutoUpdate = "MainWindow/AutoUpdate";
const char* const kGeometry = "MainWindow/Geometry";
const char* const kTrayIcon = "MainWindow/TrayIcon";
const char* const kRecentKey = "Folders/Recent";
// The server's keys are endings with their own slash, put after ServerGroup's result:
// "Servers/host:8080" becomes "Servers/host:8080/Tls".
const char* const kTls = "/Tls";
const char* const kCertificate = "/TrustedCertificate";
const char* const kKeepConnection = "/KeepConnection";
}  // namespace

CUserPreferences::CUserPreferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kavex-client"),
                 QStringLiteral("kavex-client")) {}

bool CUserPreferences::AutoUpdate() const {
    return m_settings.value(kAutoUpdate, false).toBool();
}

void CUserPreferences::SetAutoUpdate(bool on) {
    Write(QString::fromLatin1(kAutoUpdate), on);
}

QByteArray CUserPreferences::MainWindowGeometry() const {
    return m_settings.value(kGeometry).toByteArray();
}

void CUserPreferences::SetMainWindowGeometry(const QByteArray& geometry) {
    Write(QString::fromLatin1(kGeometry), geometry);
}

bool CUserPreferences::TrayIcon() const {
    return m_settings.value(kTrayIcon, false).toBool();
}

void CUserPreferences::SetTrayIcon(bool on) {
    Write(QString::fromLatin1(kTrayIcon), on);
}

QStringList CUserPreferences::RecentFolders() {
    // Another client (of another folder) may have added one since this one read the file.
    m_settings.sync();
    QStringList folders = m_settings.value(kRecentKey).toStringList();
    // Empty and repeated entries go before the list is cut, so they take no place from real
    // folders. The tidied list is only returned; the file changes when a folder is added or
    // removed.
    folders.removeAll(QString());
    folders.removeDuplicates();
    while (folders.size() > kRecentFolders) folders.removeLast();
    return folders;
}

void CUserPreferences::AddRecentFolder(const QString& folder) {
    QStringList folders = RecentFolders();
    // Removing the folder before putting it first moves a known one instead of doubling it. With
    // eight stored, a known folder leaves eight, while a new one makes nine and the oldest drops
    // out.
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > kRecentFolders) folders.removeLast();
    Write(QString::fromLatin1(kRecentKey), folders);
}

void CUserPreferences::RemoveRecentFolder(const QString& folder) {
    QStringList folders = RecentFolders();
    // Paths are compared as exact strings, and a folder that is not in the list causes no write.
    if (folders.removeAll(folder) > 0) Write(QString::fromLatin1(kRecentKey), folders);
}

// The server "a/b" at port 80 gives "Servers/a%2Fb:80". Since '%' is escaped too, a server really
// named "a%2Fb" gives "a%252Fb", and the two never share a group.
QString CUserPreferences::ServerGroup(const std::string& server, int port) {
    static const char kHex[] = "0123456789ABCDEF";
    QString group = QStringLiteral("Servers/");
    // Unsigned, because the byte indexes kHex below: 0xFC gives 15 and 12, hence "%FC", where a
    // negative char would index outside the table.
    for (unsigned char c : server + ":" + std::to_string(port)) {
        // QSettings escapes the rest of printable ASCII itself; '/' and '\\' would open
        // groups, and the bytes above ASCII are Windows-1252, not the keys' UTF-8.
        const bool plain = c > 0x20 && c < 0x7F && c != '%' && c != '/' && c != '\\';
        if (plain) {
            group += QChar(c);
        } else {
            group += QChar('%');
            group += QChar(kHex[c >> 4]);
            group += QChar(kHex[c & 15]);
        }
    }
    return group;
}

bool CUserPreferences::UseTls(const std::string& server, int port) const {
    return m_settings.value(ServerGroup(server, port) + kTls, false).toBool();
}

void CUserPreferences::SetUseTls(const std::string& server, int port, bool on) {
    const QString key = ServerGroup(server, port) + kTls;
    // A missing key already reads as false in UseTls. Once the key exists, false must be written,
    // or the earlier true would stay.
    if (!on && !m_settings.contains(key)) return;  // nothing to keep for a server without TLS
    Write(key, on);
}

std::string CUserPreferences::TrustedCertificate(const std::string& server, int port) const {
    // A missing key and a stored empty string both come back empty, so storing an empty
    // fingerprint reads as no trusted certificate.
    return m_settings.value(ServerGroup(server, port) + kCertificate).toString().toStdString();
}

void CUserPreferences::SetTrustedCertificate(const std::string& server, int port,
                                             const std::string& sha256) {
    Write(ServerGroup(server, port) + kCertificate, QString::fromStdString(sha256));
}

bool CUserPreferences::KeepConnection(const std::string& server, int port) const {
    return m_settings.value(ServerGroup(server, port) + kKeepConnection, false).toBool();
}

void CUserPreferences::SetKeepConnection(const std::string& server, int port, bool on) {
    const QString key = ServerGroup(server, port) + kKeepConnection;
    // The same rule as in SetUseTls: off is stored only over an existing key, so servers that were
    // merely visited leave no entry.
    if (!on && !m_settings.contains(key)) return;  // nothing to keep for a server never kept
    Write(key, on);
}

void CUserPreferences::Write(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    // Must follow setValue, which by itself changes only the settings in memory. sync also takes
    // in what other clients have written to the shared file meanwhile.
    m_settings.sync();
}
