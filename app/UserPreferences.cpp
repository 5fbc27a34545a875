// The user's preferences in QSettings.
#include "app/UserPreferences.h"

namespace {
const char* const kAutoUpdate = "MainWindow/AutoUpdate";
const char* const kGeometry = "MainWindow/Geometry";
const char* const kLanguage = "Language";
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

QString CUserPreferences::Language() const {
    return m_settings.value(kLanguage).toString();
}

void CUserPreferences::SetLanguage(const QString& language) {
    Write(kLanguage, language);
}

void CUserPreferences::Write(const char* key, const QVariant& value) {
    m_settings.setValue(key, value);
    m_settings.sync();
}
