// What the client keeps for the user beyond data.ini, whose bytes are fixed: the choice of
// the automatic update, the main window's size and place, the tray icon, the folders used
// last and, per server and port, whether the connection is kept. They live in the user's
// configuration (QSettings: ~/.config/kavex-client/kavex-client.conf, or under
// $XDG_CONFIG_HOME), shared by every start folder.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <string>

class CUserPreferences {
public:
    // How many folders "Zuletzt benutzt" lists.
    static constexpr int kRecentFolders = 8;

    CUserPreferences();

    bool AutoUpdate() const;
    void SetAutoUpdate(bool on);
    // The window's geometry as QWidget::saveGeometry gives it; empty when none was kept.
    QByteArray MainWindowGeometry() const;
    void SetMainWindowGeometry(const QByteArray& geometry);
    // "Symbol im Infobereich"; off until the user turns it on.
    bool TrayIcon() const;
    void SetTrayIcon(bool on);
    // The start folders used last, the latest first (paths with every link resolved).
    QStringList RecentFolders();
    // Puts `folder` first, once; the list keeps kRecentFolders.
    void AddRecentFolder(const QString& folder);
    void RemoveRecentFolder(const QString& folder);
    // "Verbindung halten" for the server `host` (Windows-1252, as data.ini holds it) at
    // `port`; off until the user turns it on for that server.
    bool KeepConnection(const std::string& host, int port) const;
    void SetKeepConnection(const std::string& host, int port, bool on);

private:
    // Written through at once: a program that is killed keeps what the user chose.
    void Write(const QString& key, const QVariant& value);
    static QString KeepConnectionKey(const std::string& host, int port);

    QSettings m_settings;
};
