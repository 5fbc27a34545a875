// The menus of res/: the main window's menu bar with every entry and command id, and the
// list's context menu; entries report their command to the dialog that owns them.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "platform/Dialog.h"
#include "platform/MenuTemplate.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Resources.h"

namespace {

// "Datei/Importieren/Link - File=40007" for every entry, separators as "Datei/-".
void Flatten(const QMenu& menu, const QString& path, QStringList& out) {
    // Goes depth first in menu order and appends to `out`, so the resulting list also fixes the
    // order of the entries and the place of each separator.
    for (QAction* a : menu.actions()) {
        if (a->isSeparator()) {
            out << path + QStringLiteral("/-");
        } else if (a->menu() != nullptr) {
            Flatten(*a->menu(), path + u'/' + a->text(), out);
        } else {
            // The command id is read from the action's data; an entry without one would show as 0.
            // The suffix makes an entry that is disabled by mistake differ from the expected line.
            out << QStringLiteral("%1/%2=%3%4")
                       .arg(path, a->text())
                       .arg(a->data().toInt())
                       .arg(a->isEnabled() ? QString() : QStringLiteral(" grayed"));
        }
    }
}

}  // namespace

TEST(MenuTest, MainMenuHoldsEveryEntryWithItsCommandId) {
    CMenuTemplate menu;
    QString error;
    ASSERT_TRUE(CResources::LoadMenu(129, menu, error)) << error.toStdString();
    QMenuBar bar;
    // No handler is passed, as this test only reads the entries and triggers none.
    menu.BuildMenuBar(bar, {});
    QStringList entries;
    for (QAction* top : bar.actions()) {
        // Every entry of the bar must open a menu, because its pointer is used here without a
        // check.
        Flatten(*top->menu(), top->text(), entries);
    }
    const QStringList expected = {
        QStringLiteral("Datei/Ordner öffnen ...=40100"),
        QStringLiteral("Datei/-"),
        QStringLiteral("Datei/Importieren/Html - Dokoment=40006"),
        QStringLiteral("Datei/Importieren/Link - File=40007"),
        QStringLiteral("Datei/Exportieren=40020"),
        QStringLiteral("Datei/Fertige entfernen=40027"),
        QStringLiteral("Datei/-"),
        QStringLiteral("Datei/Beenden=40010"),
        QStringLiteral("Optionen/Server=40003"),
        QStringLiteral("Optionen/Download=40004"),
        QStringLiteral("Optionen/Pwd ändern=40005"),
        QStringLiteral("Optionen/Programme=40011"),
        QStringLiteral("Optionen/-"),
        QStringLiteral("Optionen/Symbol im Infobereich=40101"),
        QStringLiteral("Optionen/Sprache/Automatisch=40030"),
        QStringLiteral("Optionen/Sprache/Deutsch=40031"),
        QStringLiteral("Befehle/Connect=40018"),
        QStringLiteral("Befehle/Disconnect=40019"),
        QStringLiteral("Befehle/Users=40012"),
        QStringLiteral("Befehle/Server Version=40013"),
        QStringLiteral("Befehle/Var=40014"),
        QStringLiteral("Befehle/SysInfo=40015"),
        QStringLiteral("Befehle/CMD=40016"),
        QStringLiteral("Befehle/LGet=40021"),
        QStringLiteral("Befehle/Store=40026"),
        QStringLiteral("Programme/Ftp=40001"),
        QStringLiteral("Programme/Telnet=40002"),
        QStringLiteral("Info/Über=40017"),
    };
    EXPECT_EQ(entries, expected) << entries.join(u'\n').toStdString();
}

TEST(MenuTest, ContextMenuHasItsFourEntriesAndReportsCommands) {
    CMenuTemplate menu;
    QString error;
    ASSERT_TRUE(CResources::LoadMenu(137, menu, error)) << error.toStdString();
    QMenu popup;
    QList<int> chosen;
    // The index picks one of the resource's top-level menus, and the handler gets the id of the
    // chosen entry.
    ASSERT_TRUE(menu.BuildPopup(popup, 0, [&](int id) { chosen << id; }));
    // The resource has a single top-level menu, so index 1 is refused. The entries are listed
    // after this call, which shows that the refusal leaves the popup as it was.
    EXPECT_FALSE(menu.BuildPopup(popup, 1, {}));
    QStringList entries;
    Flatten(popup, popup.title(), entries);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Choose/Update=40022"),
                                    QStringLiteral("Choose/Reget=40023"),
                                    QStringLiteral("Choose/Aus Liste entfernen=40024"),
                                    QStringLiteral("Choose/Copy Url to Clipboard=40025")}));
    // Position 1 is the second entry, Reget, so exactly 40023 must arrive.
    popup.actions().at(1)->trigger();
    EXPECT_EQ(chosen, QList<int>{40023});
}

TEST(MenuTest, DialogWithMenuRoutesItsCommandsAndPlacesControlsBelowTheBar) {
    CRecordingMessageBoxService boxes;
    CDialogTemplate t;
    QString error;
    ASSERT_TRUE(
        t.Parse("dialog 903 \"Mit Menue\" 100 50\nmenu 137\n"
                "control 1001 edit \"\" 0 0 40 12\n",
                error));
    CDialog dlg(t, boxes);
    ASSERT_TRUE(dlg.Create());
    ASSERT_NE(dlg.MenuBar(), nullptr);
    // The edit has y 0 in the template, so all of its offset comes from the bar.
    EXPECT_EQ(dlg.GetDlgItem(1001)->y(), dlg.MenuBar()->height());
    // The template's 50 units describe the area below the bar; the bar's height is added to them,
    // so the menu takes no room from the controls.
    EXPECT_EQ(dlg.height(),
              dlg.MenuBar()->height() + dlg.MapDialogRect(QRect(0, 0, 100, 50)).height());
    int updates = 0;
    // Menu entries use the same OnCommand registration as buttons, so one handler can serve an id
    // wherever it comes from.
    dlg.OnCommand(40022, [&] { ++updates; });
    ASSERT_NE(dlg.MenuAction(40022), nullptr);
    dlg.MenuAction(40022)->trigger();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(dlg.MenuAction(4711), nullptr);
}

TEST(ResourcesTest, StringsAndIcon) {
    // The ampersand marks the shortcut letter of a menu text and is returned as part of the
    // string.
    EXPECT_EQ(CResources::LoadString(101), QStringLiteral("Inf&o über Kavex Client..."));
    // An unknown id gives an empty string, so a caller has to check for that itself.
    EXPECT_TRUE(CResources::LoadString(4711).isEmpty());
    const QIcon icon = CResources::LoadIcon(128);
    EXPECT_FALSE(icon.isNull());
    // A QIcon made from a file name can be non-null although the image does not load, so drawing a
    // pixmap is the real proof.
    EXPECT_FALSE(icon.pixmap(32, 32).isNull());
    EXPECT_TRUE(CResources::LoadIcon(4711).isNull());
}
