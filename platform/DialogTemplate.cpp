// Reader of dialog templates.
#include "platform/DialogTemplate.h"

#include <QStringList>

#include <optional>
#include <utility>

#include "platform/TemplateLexer.h"

namespace {

// Compares the whole word, case included, so "Button" is not "button". On a miss `kind` keeps its
// old value, and the caller has to go by the return value.
bool KindOf(const QString& word, EControlKind& kind) {
    static const std::pair<const char*, EControlKind> kKinds[] = {
        {"static", EControlKind::kStatic},     {"groupbox", EControlKind::kGroupBox},
        {"checkbox", EControlKind::kCheckBox}, {"radio", EControlKind::kRadio},
        {"button", EControlKind::kButton},     {"edit", EControlKind::kEdit},
        {"listview", EControlKind::kListView}, {"icon", EControlKind::kIcon},
        {"combobox", EControlKind::kComboBox},
    };
    for (const auto& [name, k] : kKinds) {
        if (word == QLatin1String(name)) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Adds the word's bit to `style` instead of replacing it, so calling this once per word collects a
// control's styles: "default" then "group" gives 1 | 32 = 33. An unknown word leaves the bits
// collected so far unchanged.
bool ControlStyleOf(const QString& word, unsigned& style) {
    static const std::pair<const char*, unsigned> kStyles[] = {
        {"default", kCsDefault},   {"disabled", kCsDisabled},     {"password", kCsPassword},
        {"readonly", kCsReadOnly}, {"multiline", kCsMultiLine},   {"group", kCsGroup},
        {"hidden", kCsHidden},     {"border", kCsBorder},         {"lefttext", kCsLeftText},
        {"center", kCsCenter},     {"right", kCsRight},           {"vscroll", kCsVScroll},
        {"hscroll", kCsHScroll},   {"wantreturn", kCsWantReturn}, {"moveright", kCsMoveRight},
        {"movedown", kCsMoveDown}, {"growwidth", kCsGrowWidth},   {"growheight", kCsGrowHeight},
    };
    for (const auto& [name, s] : kStyles) {
        if (word == QLatin1String(name)) {
            style |= s;
            return true;
        }
    }
    return false;
}

bool DialogStyleOf(const QString& word, unsigned& style) {
    static const std::pair<const char*, unsigned> kStyles[] = {
        {"sysmenu", kDsSysMenu}, {"minimizebox", kDsMinimizeBox}, {"maximizebox", kDsMaximizeBox},
        {"visible", kDsVisible}, {"thickframe", kDsThickFrame},
    };
    for (const auto& [name, s] : kStyles) {
        if (word == QLatin1String(name)) {
            style |= s;
            return true;
        }
    }
    return false;
}

}  // namespace

// Starting from a fresh object keeps controls and settings of an earlier parse out of the new one.
// Fields are filled while the lines are read, so after a false return the object may be partly
// filled.
bool CDialogTemplate::Parse(const QByteArray& text, QString& error) {
    *this = CDialogTemplate();
    bool haveDialog = false;
    // Handles one line: `t` holds its words, `q` tells at the same index whether a word was
    // quoted. It needs at least one word. An empty optional means the line was accepted; a string
    // is the error text.
    auto takeLine = [&](const QStringList& t, const QList<bool>& q) -> std::optional<QString> {
        const QString& key = t.at(0);
        if (key == u"dialog") {
            // The size test must stay ahead of the at() calls, which need the index to exist. A
            // second dialog line is refused here too, with the same message.
            if (haveDialog || t.size() != 5 || !q.at(2) || !CTemplateLexer::ToInt(t.at(1), m_iId) ||
                !CTemplateLexer::ToInt(t.at(3), m_iWidth) ||
                !CTemplateLexer::ToInt(t.at(4), m_iHeight)) {
                return QStringLiteral("expected: dialog <id> \"<caption>\" <width> <height>");
            }
            m_strCaption = t.at(2);
            haveDialog = true;
            return std::nullopt;
        }
        if (!haveDialog) {
            return QStringLiteral("the template must begin with a dialog line");
        }
        if (key == u"font") {
            if (t.size() != 3 || !q.at(1) || !CTemplateLexer::ToInt(t.at(2), m_iFontPoints)) {
                return QStringLiteral("expected: font \"<face>\" <points>");
            }
            m_strFont = t.at(1);
        } else if (key == u"style") {
            // A style line replaces the default kDsSysMenu, so a template that lists styles has to
            // name sysmenu to keep it. The word "style" alone gives 0, and a later style line
            // replaces an earlier one.
            m_uStyle = 0;
            for (qsizetype i = 1; i < t.size(); ++i) {
                if (!DialogStyleOf(t.at(i), m_uStyle)) {
                    return QStringLiteral("unknown dialog style %1").arg(t.at(i));
                }
            }
        } else if (key == u"menu") {
            if (t.size() != 2 || !CTemplateLexer::ToInt(t.at(1), m_iMenuId)) {
                return QStringLiteral("expected: menu <id>");
            }
        } else if (key == u"control") {
            CControlTemplate c;
            // Eight words are the minimum: the keyword, id, kind, text and four numbers. The text
            // must be quoted even when empty, so the numbers stay at indexes 4 to 7 and the styles
            // begin at 8.
            if (t.size() < 8 || !q.at(3) || !CTemplateLexer::ToInt(t.at(1), c.m_iId) ||
                !KindOf(t.at(2), c.m_eKind) || !CTemplateLexer::ToInt(t.at(4), c.m_x) ||
                !CTemplateLexer::ToInt(t.at(5), c.m_y) || !CTemplateLexer::ToInt(t.at(6), c.m_cx) ||
                !CTemplateLexer::ToInt(t.at(7), c.m_cy)) {
                return QStringLiteral(
                    "expected: control <id> <kind> \"<text>\" <x> <y> <w> <h> [<style>...]");
            }
            c.m_strText = t.at(3);
            for (qsizetype i = 8; i < t.size(); ++i) {
                if (!ControlStyleOf(t.at(i), c.m_uStyle)) {
                    return QStringLiteral("unknown control style %1").arg(t.at(i));
                }
            }
            // The control is not in the list yet, so Find can only meet earlier ones. Several
            // controls may share -1, but a second control with id 100 fails the parse.
            if (c.m_iId != -1 && Find(c.m_iId) != nullptr) {
                return QStringLiteral("control id %1 used twice").arg(c.m_iId);
            }
            m_controls.push_back(c);
        } else {
            return QStringLiteral("unknown statement %1").arg(key);
        }
        return std::nullopt;
    };
    if (!CTemplateLexer::ForEachLine(text, takeLine, error)) {
        return false;
    }
    // Reached without a dialog line only when no statement came through at all, since any other
    // first statement has already failed above.
    if (!haveDialog) {
        error = QStringLiteral("no dialog line");
        return false;
    }
    return true;
}

// The pointer goes into m_controls, so another Parse or a change to that vector can invalidate it.
// For -1 it gives the first control with that id.
const CControlTemplate* CDialogTemplate::Find(int id) const {
    for (const CControlTemplate& c : m_controls) {
        if (c.m_iId == id) {
            return &c;
        }
    }
    return nullptr;
}

// The visitor gets the stored strings themselves, so what it assigns stays in the template. It
// must not add or remove controls, because the loop is walking m_controls.
void CDialogTemplate::ForEachShownText(const std::function<void(QString& text)>& visit) {
    if (!m_strCaption.isEmpty()) {
        visit(m_strCaption);
    }
    for (CControlTemplate& c : m_controls) {
        const bool shown = c.m_eKind == EControlKind::kStatic ||
                           c.m_eKind == EControlKind::kGroupBox ||
                           c.m_eKind == EControlKind::kCheckBox ||
                           c.m_eKind == EControlKind::kRadio || c.m_eKind == EControlKind::kButton;
        if (shown && !c.m_strText.isEmpty()) {
            visit(c.m_strText);
        }
    }
}
