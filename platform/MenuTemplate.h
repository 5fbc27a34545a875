// A menu as data (menu bar or popup menu), read from the *.menu files in res/, and turned
// into Qt menus whose entries report their command id.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

class QMenu;
class QMenuBar;

struct CMenuEntry {
    enum EKind { kItem, kSeparator, kPopup };
    EKind m_eKind = kItem;
    int m_iCommand = 0;  // kItem
    QString m_strText;   // kItem, kPopup
    bool m_bGrayed = false;
    std::vector<CMenuEntry> m_entries;  // kPopup
};

class CMenuTemplate {
public:
    using CommandHandler = std::function<void(int command)>;

    // Reads one menu from the file's bytes (UTF-8). On failure `error` names the line.
    bool Parse(const QByteArray& text, QString& error);

    // Fills `bar` with the top-level popups; choosing an entry calls `onCommand` with its id.
    void BuildMenuBar(QMenuBar& bar, const CommandHandler& onCommand) const;
    // Fills `menu` with the entries of top-level popup number `index` (a context menu is
    // the first popup of its menu resource). False when there is no such popup.
    bool BuildPopup(QMenu& menu, int index, const CommandHandler& onCommand) const;

    // The text of every popup and item, in menu order: for the catalog, and for the loading,
    // which translates them (CResources).
    void ForEachShownText(const std::function<void(QString& text)>& visit);

    int m_iId = 0;
    std::vector<CMenuEntry> m_entries;  // the top level: popups
};
