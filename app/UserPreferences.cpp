// The user's preferences in QSettings.
#include "app/UserPreferences.h"

namespace {
const QString kAutoUpdate = QStringLiteral("MainWindow/AutoUpdate");
const QString kGeometry = QStringLiteral("MainWindow/Geometry");
const QString kTrayIcon = QStringLiteral("MainWindow/TrayIcon");
const QString kRecentKey = QStringLiteral("Folders/Recent");
}  // namespace

CUserPreferences::CUserPreferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kavex-client"),
                 QStringLiteral("kavex-client")) {}

bool CUserPreferences::AutoUpdate() const {
    return m_settings.value(kAutoUpdate, false).toBool();
}

void CUserPreferences::SetAutoUpdate(bool on) {
    Write(kAutoUpdate, on);
}

QByteArray CUserPreferences::MainWindowGeometry() const {
    return m_settings.value(kGeometry).toByteArray();
}

void CUserPreferences::SetMainWindowGeometry(const QByteArray& geometry) {
    Write(kGeometry, geometry);
}

bool CUserPreferences::TrayIcon() const {
    return m_settings.value(kTrayIcon, false).toBool();
}

void CUserPreferences::SetTrayIcon(bool on) {
    Write(kTrayIcon, on);
}

QStringList CUserPreferences::RecentFolders() {
    // Another client (of another folder) may have added one since this one read the file.
    m_settings.sync();
    QStringList folders = m_settings.value(kRecentKey).toStringList();
    folders.removeAll(QString());
    folders.removeDuplicates();
    while (folders.size() > kRecentFolders) folders.removeLast();
    return folders;
}

void CUserPreferences::AddRecentFolder(const QString& folder) {
    QStringList folders = RecentFolders();
    folders.removeAll(folder);
    folders.prepend(folder);
    while (folders.size() > kRecentFolders) folders.removeLast();
    Write(kRecentKey, folders);
}

void CUserPreferences::RemoveRecentFolder(const QString& folder) {
    QStringList folders = RecentFolders();
    if (folders.removeAll(folder) > 0) Write(kRecentKey, folders);
}

QString CUserPreferences::KeepConnectionKey(const std::string& host, int port) {
    // The server name is any text: percent-encoded, it can neither open a group ("/") nor
    // meet the name of another server.
    const QByteArray name = QByteArray::fromStdString(host).toPercentEncoding();
    return QStringLiteral("KeepConnection/%1:%2").arg(QString::fromLatin1(name)).arg(port);
}

bool CUserPreferences::KeepConnection(const std::string& host, int port) const {
    return m_settings.value(KeepConnectionKey(host, port), false).toBool();
}

void CUserPreferences::SetKeepConnection(const std::string& host, int port, bool on) {
    const QString key = KeepConnectionKey(host, port);
    if (on) {
        Write(key, true);
    } else if (m_settings.contains(key)) {
        m_settings.remove(key);
        m_settings.sync();
    }
}

void CUserPreferences::Write(const QString& key, const QVariant& value) {
    m_settings.setValue(key, value);
    m_settings.sync();
}
