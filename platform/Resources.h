// The embedded resources of res/ by id: dialog templates, menus, strings and the icon.
// Each *.dlg and *.menu file says its own id, so files may be named freely. Their texts are
// German and go through the catalog of the user's language as they are loaded
// (Translation::TemplateText): the window is built in that language.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QString>

class CDialogTemplate;
class CMenuTemplate;

class CResources {
public:
    // False, with `error` set, when no template has that id or its file does not read.
    static bool LoadDialog(int id, CDialogTemplate& dialog, QString& error);
    static bool LoadMenu(int id, CMenuTemplate& menu, QString& error);
    // The string resource `id`; empty when there is none.
    static QString LoadString(int id);
    // The strings of one *.str file by id (lines `<id> "<text>"`; other lines are skipped).
    static QHash<int, QString> ParseStrings(const QByteArray& bytes);
    // Icon 128 is the application's icon (all its sizes); a null icon for other ids.
    static QIcon LoadIcon(int id);
};
