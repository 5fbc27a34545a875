// Reader of menu resources and their Qt form. Every action carries its command id as data,
// so code and tests find an entry by id.
#include "platform/MenuTemplate.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include <optional>

#include "platform/TemplateLexer.h"

namespace {

// Reads a menu description line by line into a tree of entries and builds Qt menus from that tree.
// Parse keeps a stack of the lists being filled, so each line lands in the innermost open popup.
// The builders walk the finished tree and call themselves for nested popups. Qt's actions get
// their own copies of the texts, so ForEachShownText must run after Parse and before a menu is
// built. A failed Parse leaves the entries read so far, so build only after it returned true.
void AddEntries(QMenu& menu, const std::vector<CMenuEntry>& entries,
                const CMenuTemplate::CommandHandler& onCommand) {
    for (const CMenuEntry& e : entries) {
        switch (e.m_eKind) {
            case CMenuEntry::kSeparator:
                menu.addSeparator();
                break;
            case CMenuEntry::kPopup: {
                QMenu* sub = menu.addMenu(e.m_strText);
                sub->setEnabled(!e.m_bGrayed);
                AddEntries(*sub, e.m_entries, onCommand);
                break;
            }
            case CMenuEntry::kItem: {
                QAction* a = menu.addAction(e.m_strText);
                a->setData(e.m_iCommand);
                a->setEnabled(!e.m_bGrayed);
                const int id = e.m_iCommand;
                // The handler and the id are captured by value, because the references here end
                // with the build while the action lives on. With the menu as context, the
                // connection ends when the menu goes.
                QObject::connect(a, &QAction::triggered, &menu, [onCommand, id] {
                    if (onCommand) {
                        onCommand(id);
                    }
                });
                break;
            }
        }
    }
}

// Passes the text by reference, so visit can replace it in the tree, a popup's own text before
// those of its entries.
void VisitTexts(std::vector<CMenuEntry>& entries, const std::function<void(QString& text)>& visit) {
    for (CMenuEntry& e : entries) {
        if (e.m_eKind != CMenuEntry::kSeparator && !e.m_strText.isEmpty()) {
            visit(e.m_strText);
        }
        VisitTexts(e.m_entries, visit);
    }
}

}  // namespace

void CMenuTemplate::ForEachShownText(const std::function<void(QString& text)>& visit) {
    VisitTexts(m_entries, visit);
}

// Starts from an empty template, so nothing of an earlier menu remains. In takeLine, nullopt
// accepts the line and a text is the reason to reject it.
bool CMenuTemplate::Parse(const QByteArray& text, QString& error) {
    *this = CMenuTemplate();
    std::vector<std::vector<CMenuEntry>*> open;  // the entry lists being filled, innermost last
    bool haveMenu = false;
    auto takeLine = [&](const QStringList& t, const QList<bool>& q) -> std::optional<QString> {
        const QString& key = t.at(0);
        if (key == u"menu") {
            if (haveMenu || t.size() != 2 || !CTemplateLexer::ToInt(t.at(1), m_iId)) {
                return QStringLiteral("expected one line: menu <id>");
            }
            haveMenu = true;
            open.push_back(&m_entries);
            return std::nullopt;
        }
        if (!haveMenu) {
            return QStringLiteral("the menu must begin with a menu line");
        }
        // Only an unquoted last word counts: item 5 "grayed" is an entry with that text, while
        // item 5 "Open" grayed has four words, of which three remain to be checked.
        const bool grayed = t.size() > 1 && t.last() == u"grayed" && !q.last();
        const qsizetype words = grayed ? t.size() - 1 : t.size();
        if (key == u"popup") {
            // The count is checked first, so that q.at(1) is known to exist.
            if (words != 2 || !q.at(1)) {
                return QStringLiteral("expected: popup \"<text>\" [grayed]");
            }
            CMenuEntry e;
            e.m_eKind = CMenuEntry::kPopup;
            e.m_strText = t.at(1);
            e.m_bGrayed = grayed;
            open.back()->push_back(e);
            // This pointer reaches into an element of the outer list, which would move if that
            // list grew. It cannot grow while the popup is open, since new entries go to the
            // innermost list only.
            open.push_back(&open.back()->back().m_entries);
        } else if (key == u"end") {
            // The first list is the menu itself and is never popped, so open.back() stays valid
            // after the menu line. A size of 2 or more means inside a popup.
            if (open.size() < 2) {
                return QStringLiteral("end without popup");
            }
            open.pop_back();
        } else if (key == u"separator") {
            if (open.size() < 2) {
                return QStringLiteral("a separator belongs into a popup");
            }
            CMenuEntry e;
            e.m_eKind = CMenuEntry::kSeparator;
            open.back()->push_back(e);
        } else if (key == u"item") {
            CMenuEntry e;
            if (open.size() < 2 || words != 3 || !q.at(2) ||
                !CTemplateLexer::ToInt(t.at(1), e.m_iCommand)) {
                return QStringLiteral("expected inside a popup: item <id> \"<text>\" [grayed]");
            }
            e.m_strText = t.at(2);
            e.m_bGrayed = grayed;
            open.back()->push_back(e);
        } else {
            return QStringLiteral("unknown statement %1").arg(key);
        }
        return std::nullopt;
    };
    if (!CTemplateLexer::ForEachLine(text, takeLine, error)) {
        return false;
    }
    // Checked before the open popups: without a menu line the stack is empty and would be reported
    // as an unclosed popup.
    if (!haveMenu) {
        error = QStringLiteral("no menu line");
        return false;
    }
    if (open.size() != 1) {
        error = QStringLiteral("a popup is not closed with end");
        return false;
    }
    return true;
}

void CMenuTemplate::BuildMenuBar(QMenuBar& bar, const CommandHandler& onCommand) const {
    for (const CMenuEntry& e : m_entries) {
        if (e.m_eKind != CMenuEntry::kPopup) {
            continue;
        }
        QMenu* menu = bar.addMenu(e.m_strText);
        menu->setEnabled(!e.m_bGrayed);
        AddEntries(*menu, e.m_entries, onCommand);
    }
}

// The index counts popups only, from 0. A negative or too large one returns false and leaves the
// menu untouched.
bool CMenuTemplate::BuildPopup(QMenu& menu, int index, const CommandHandler& onCommand) const {
    int i = 0;
    for (const CMenuEntry& e : m_entries) {
        if (e.m_eKind != CMenuEntry::kPopup) {
            continue;
        }
        if (i++ == index) {
            menu.setTitle(e.m_strText);
            AddEntries(menu, e.m_entries, onCommand);
            return true;
        }
    }
    return false;
}
