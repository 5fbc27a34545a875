// Lookup of the embedded resources. The folder is scanned once; a file that does not read is
// reported when its id is asked for, not before.
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include "platform/DialogTemplate.h"
#include "platform/MenuTemplate.h"
#include "platform/TemplateLexer.h"
#include "platform/Translation.h"

namespace {

// Finds embedded resources by number. The first lookup scans the folder and builds an index that
// stays for the rest of the run: paths for dialogs and menus, finished texts for strings. Loading
// a dialog or menu therefore reads and parses its file again on each call, while a string comes
// straight from memory. Translation happens on the way out, so the index keeps the untranslated
// text.
const char* const kResourceDir = ":/res";

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return f.readAll();
}

// The id a template or menu file declares on its first statement line ("dialog 102 ...",
// "menu 129"), or 0.
int DeclaredId(const QByteArray& bytes, const QString& keyword) {
    // Only the first line that yields tokens decides: "menu 129" gives 129 for the keyword "menu"
    // and 0 for "dialog", whatever follows.
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        QStringList t;
        QList<bool> q;
        QString error;
        if (!CTemplateLexer::Split(line, t, q, error)) {
            return 0;
        }
        if (t.isEmpty()) {
            continue;
        }
        int id = 0;
        if (t.size() >= 2 && t.at(0) == keyword && CTemplateLexer::ToInt(t.at(1), id)) {
            return id;
        }
        return 0;
    }
    return 0;
}

struct CIndex {
    QHash<int, QString> dialogs;
    QHash<int, QString> menus;
    QHash<int, QString> strings;
};

const CIndex& Index() {
    static const CIndex index = [] {
        CIndex ix;
        const QDir dir(QString::fromLatin1(kResourceDir));
        // Sorted by name so that duplicates resolve the same way each time: insert replaces, so
        // the later file name wins an id declared twice.
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const QString path = dir.filePath(name);
            if (name.endsWith(u".dlg")) {
                ix.dialogs.insert(DeclaredId(ReadAll(path), QStringLiteral("dialog")), path);
            } else if (name.endsWith(u".menu")) {
                ix.menus.insert(DeclaredId(ReadAll(path), QStringLiteral("menu")), path);
            } else if (name.endsWith(u".str")) {
                ix.strings.insert(CResources::ParseStrings(ReadAll(path)));
            }
        }
        return ix;
    }();
    return index;
}

}  // namespace

QHash<int, QString> CResources::ParseStrings(const QByteArray& bytes) {
    QHash<int, QString> strings;
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
        QStringList t;
        QList<bool> q;
        QString error;
        int id = 0;
        // Other lines are skipped without an error; an id repeated within the bytes keeps its last
        // text.
        if (CTemplateLexer::Split(line, t, q, error) && t.size() == 2 && q.at(1) &&
            CTemplateLexer::ToInt(t.at(0), id)) {
            strings.insert(id, t.at(1));
        }
    }
    return strings;
}

bool CResources::LoadDialog(int id, CDialogTemplate& dialog, QString& error) {
    const QString path = Index().dialogs.value(id);
    if (path.isEmpty()) {
        error = QStringLiteral("no dialog template %1").arg(id);
        return false;
    }
    // The parser gets only bytes, so the path is put in front of its message here.
    if (!dialog.Parse(ReadAll(path), error)) {
        error = path + QStringLiteral(", ") + error;
        return false;
    }
    dialog.ForEachShownText([](QString& text) { text = Translation::TemplateText(text); });
    return true;
}

bool CResources::LoadMenu(int id, CMenuTemplate& menu, QString& error) {
    const QString path = Index().menus.value(id);
    if (path.isEmpty()) {
        error = QStringLiteral("no menu %1").arg(id);
        return false;
    }
    if (!menu.Parse(ReadAll(path), error)) {
        error = path + QStringLiteral(", ") + error;
        return false;
    }
    menu.ForEachShownText([](QString& text) { text = Translation::TemplateText(text); });
    return true;
}

QString CResources::LoadString(int id) {
    // An unknown id is not reported: it goes on as a null string.
    return Translation::TemplateText(Index().strings.value(id));
}

QIcon CResources::LoadIcon(int id) {
    QIcon icon;
    // Other ids get a null icon, which the caller can test with isNull().
    if (id != 128) {
        return icon;
    }
    // One file per size, such as ":/res/client-16.png", lets QIcon choose the best match for the
    // size asked for.
    for (const char* size : {"16", "32", "48", "64", "128", "256"}) {
        icon.addFile(QStringLiteral("%1/client-%2.png")
                         .arg(QLatin1String(kResourceDir), QLatin1String(size)));
    }
    return icon;
}
