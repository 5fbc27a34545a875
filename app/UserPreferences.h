// What the client keeps for the user beyond data.ini, whose bytes are fixed: the choice of
// the automatic update, the main window's size and place, and the language. They live in the user's
// configuration (QSettings: ~/.config/kavex-client/kavex-client.conf, or under
// $XDG_CONFIG_HOME), shared by every start folder.
#pragma once

#include <QByteArray>
#include <QSettings>

class CUserPreferences {
public:
    CUserPreferences();

    bool AutoUpdate() const;
    void SetAutoUpdate(bool on);
    // The window's geometry as QWidget::saveGeometry gives it; empty when none was kept.
    QByteArray MainWindowGeometry() const;
    void SetMainWindowGeometry(const QByteArray& geometry);
    // The language chosen under Optionen > Sprache: "" for the desktop's (the default), or a
    // language's code ("de", "en").
    QString Language() const;
    void SetLanguage(const QString& language);

private:
    // Written through at once: a program that is killed keeps what the user chose.
    void Write(const char* key, const QVariant& value);

    QSettings m_settings;
};
