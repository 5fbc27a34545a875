// What the client keeps for the user beyond data.ini, whose bytes are fixed: the choice of
// the automatic update, the main window's size and place, the tray icon, the folders used
// last, and per server and port whether the direct connection uses TLS, which certificate
// the user trusts there and whether the connection is kept. They live in the user's
// configuration (QSettings: ~/.config/kavex-client/kavex-client.conf, or under
// $XDG_CONFIG_HOME), shared by every start folder.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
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
    // "Verbindung halten" for the server (Windows-1252, as the settings hold it) and port;
    // off until the user turns it on there.
    bool KeepConnection(const std::string& server, int port) const;
    void SetKeepConnection(const std::string& server, int port, bool on);

    // "Verschlüsselt (TLS)" for the server (Windows-1252, as the settings hold it) and port.
    bool UseTls(const std::string& server, int port) const;
    void SetUseTls(const std::string& server, int port, bool on);
    // The SHA-256 fingerprint of the certificate trusted for the server at that port; empty
    // when none.
    std::string TrustedCertificate(const std::string& server, int port) const;
    void SetTrustedCertificate(const std::string& server, int port, const std::string& sha256);

private:
    // The group of one server and port: "Servers/<server:port>", with '%', '/', '\\', blanks,
    // control bytes and bytes above ASCII written %XX, so no name can reach another group or
    // key.
    static QString ServerGroup(const std::string& server, int port);

    // Written through at once: a program that is killed keeps what the user chose.
    void Write(const QString& key, const QVariant& value);

    QSettings m_settings;
};
