// "Optionen" > "Sprache": the language the client speaks from its next start, kept for the
// user. "Automatisch" follows the desktop (Translation::DesktopLanguage); "Deutsch" and the
// languages that have a catalog override it. The window stays in the language it was built
// in: its texts were translated as it was made.
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/UserPreferences.h"
#include "platform/Translation.h"

using namespace MainDialogIds;

void CMainDialog::RouteLanguageCommands() {
    OnCommand(kCmdLanguageAuto, [this] { OnLanguageChosen(QString()); });
    OnCommand(kCmdLanguageGerman,
              [this] { OnLanguageChosen(QString::fromLatin1(Translation::kGerman)); });
}

void CMainDialog::BuildLanguageMenu() {
    QAction* automatic = MenuAction(kCmdLanguageAuto);
    QAction* german = MenuAction(kCmdLanguageGerman);
    auto* menu = german != nullptr ? qobject_cast<QMenu*>(german->parent()) : nullptr;
    if (automatic == nullptr || menu == nullptr) {
        return;
    }
    auto* group = new QActionGroup(menu);
    group->setExclusive(true);
    automatic->setProperty("kavexLanguage", QString());
    german->setProperty("kavexLanguage", QString::fromLatin1(Translation::kGerman));
    group->addAction(automatic);
    group->addAction(german);
    int command = kCmdLanguageFirstCatalog;
    for (const QString& language : Translation::CatalogLanguages()) {
        // Each language by its own name, as its speakers look for it.
        QAction* entry = menu->addAction(Translation::LanguageName(language));
        entry->setData(command++);
        entry->setProperty("kavexLanguage", language);
        connect(entry, &QAction::triggered, this, [this, language] { OnLanguageChosen(language); });
        group->addAction(entry);
    }
    const QString kept = m_preferences->Language();
    for (QAction* entry : group->actions()) {
        entry->setCheckable(true);
        entry->setChecked(entry->property("kavexLanguage").toString() == kept);
    }
    // A choice the program no longer speaks counts as "Automatisch".
    if (group->checkedAction() == nullptr) {
        automatic->setChecked(true);
    }
}

void CMainDialog::OnLanguageChosen(const QString& choice) {
    if (choice == m_preferences->Language()) {
        return;
    }
    m_preferences->SetLanguage(choice);
    MessageBox(KX_TR("Die gewählte Sprache gilt ab dem nächsten Start des Clients."), KX_TR("Info"),
               MB_OK | MB_ICONINFORMATION);
}
