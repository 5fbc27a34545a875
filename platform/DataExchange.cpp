// The field exchange between controls and members. The members' texts are Windows-1252
// bytes; the prompts are texts of ours, shown in the user's language.
#include "platform/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <climits>
#include <cstdio>

#include "model/Wipe.h"
#include "platform/Translation.h"
#include "platform/Win1252.h"

// Moves values between a dialog's controls and its members, one field per call, in the direction
// fixed at construction. Filling the dialog converts members to display text; reading it back
// checks the text before storing it. The first field that fails shows a message, takes the focus
// and sets a flag that turns the later calls into no-ops. Each field call also leaves its id
// behind for MinMaxInt, so a range check must directly follow the field it checks.
const CSource CDataExchange::kIntPrompt = KX_TR("Bitte geben Sie eine ganze Zahl ein.");
const CSource CDataExchange::kRangePrompt =
    KX_TR("Bitte geben Sie eine ganze Zahl zwischen %1 und %2 ein.");

namespace {

// A null pointer or a control of another kind fails each cast and gives an empty text.
QString ControlText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        return e->text();
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        // Members hold Windows line ends, the edit holds "\n".
        return p->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        return l->text();
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        return b->text();
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        return g->title();
    }
    return {};
}

void SetControlText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QString plain = text;
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // setPlainText resets the cursor and the undo history, so a text that is already shown is
        // not set again.
        if (p->toPlainText() != plain) {
            p->setPlainText(plain);
        }
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        // The new text may be longer or shorter than the last one, so a one-line label is measured
        // again.
        CDialog::FitStatic(l);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    }
}

}  // namespace

CDataExchange::CDataExchange(CDialog& dialog, bool bSaveAndValidate)
    : m_dialog(dialog), m_bSaveAndValidate(bSaveAndValidate) {}

// `value` is written only on success; a refused text leaves the caller's number alone.
bool CDataExchange::ParseInt(const QString& text, int& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < n && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i >= n) {
        return false;
    }
    long long v = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return false;
        }
        // The check after each digit keeps v at 2147483648 or below, so the next multiplication
        // cannot overflow. That one step above INT_MAX has to pass here because the sign is
        // applied only after the loop.
        v = v * 10 + (c - u'0');
        // A number that int cannot hold is refused, not wrapped.
        if (v > static_cast<long long>(INT_MAX) + 1) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    // For "2147483648" this refuses the number; for "-2147483648" v is now INT_MIN and passes.
    if (v > INT_MAX || v < INT_MIN) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

void CDataExchange::Text(int id, std::string& value) {
    if (m_bFailed) {
        return;
    }
    m_iLastId = id;
    QWidget* w = m_dialog.GetDlgItem(id);
    if (!m_bSaveAndValidate) {
        SetControlText(w, Win1252::ToQString(value));
        return;
    }
    const QString text = ControlText(w);
    Win1252::CEncodeResult bytes = Win1252::FromQString(text);
    const auto* edit = qobject_cast<QLineEdit*>(w);
    // Any echo mode but Normal counts as secret, not just Password.
    const bool secret = edit != nullptr && edit->echoMode() != QLineEdit::Normal;
    if (!bytes.ok) {
        // A password field never shows its text, so neither does its message.
        if (secret) {
            Fail(id, KX_TR("Das Passwort enthält ein Zeichen, das nicht gespeichert werden "
                           "kann.\nBitte verwenden Sie nur westeuropäische Buchstaben, Ziffern "
                           "und Satzzeichen."));
            return;
        }
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bytes.badChar));
        Fail(id, KX_TR("Das Feld enthält ein Zeichen, das nicht gespeichert werden kann (%1)."
                       "\nBitte entfernen oder ersetzen Sie es.")
                     .Arg(std::string(code)));
        return;
    }
    if (secret) {
        // A password: the member's old bytes and the converted copy are overwritten.
        ReplaceSecret(value, bytes.bytes);
        WipeString(bytes.bytes);
        return;
    }
    value = std::move(bytes.bytes);
}

// Text made for display goes one way, out to the control, so a translated text is never read back
// into a member.
void CDataExchange::ShownText(int id, const CText& text) {
    if (m_bFailed || m_bSaveAndValidate) {
        return;
    }
    m_iLastId = id;
    SetControlText(m_dialog.GetDlgItem(id), Translation::Text(text));
}

void CDataExchange::Text(int id, int& value) {
    if (m_bFailed) {
        return;
    }
    m_iLastId = id;
    QWidget* w = m_dialog.GetDlgItem(id);
    if (!m_bSaveAndValidate) {
        SetControlText(w, QString::number(value));
        return;
    }
    int v = 0;
    if (!ParseInt(ControlText(w), v)) {
        Fail(id, kIntPrompt);
        return;
    }
    value = v;
}

void CDataExchange::Check(int id, int& value) {
    if (m_bFailed) {
        return;
    }
    m_iLastId = id;
    auto* box = m_dialog.Item<QCheckBox>(id);
    if (box == nullptr) {
        return;
    }
    // A two-state box: any nonzero value shows it ticked. A value other than 0 and 1 (an
    // older file may hold one) stays as it is while the box still shows it, so a record
    // written back unchanged keeps what it read; a click makes it 0 or 1.
    if (m_bSaveAndValidate) {
        const bool checked = box->isChecked();
        // With value 5 and the box ticked both sides are true and 5 stays; unticked, they differ
        // and value becomes 0.
        if (checked != (value != 0)) {
            value = checked ? 1 : 0;
        }
    } else {
        box->setTristate(false);
        box->setChecked(value != 0);
    }
}

void CDataExchange::Radio(int id, int& value) {
    if (m_bFailed) {
        return;
    }
    m_iLastId = id;
    QButtonGroup* group = m_dialog.RadioGroup(id);
    if (group == nullptr) {
        return;
    }
    // The index follows the order in which MakeControl added the buttons, which is their order in
    // the template.
    const QList<QAbstractButton*> buttons = group->buttons();
    if (m_bSaveAndValidate) {
        value = -1;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons.at(i)->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    // An exclusive group cannot be cleared while it is exclusive.
    group->setExclusive(false);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // A value that matches no index, such as -1, leaves the whole group clear.
        buttons.at(i)->setChecked(i == value);
    }
    group->setExclusive(true);
}

// Text has already stored the number when this runs, so a value out of range stays in the member
// although the exchange fails.
void CDataExchange::MinMaxInt(int value, int min, int max) {
    if (m_bFailed || !m_bSaveAndValidate) {
        return;
    }
    if (value < min || value > max) {
        Fail(m_iLastId, kRangePrompt.Arg(std::to_string(min)).Arg(std::to_string(max)));
    }
}

// The focus moves after the MessageBox call, to the field that has to be corrected; in a one-line
// edit the whole text is selected so that typing replaces it.
void CDataExchange::Fail(int id, const CText& prompt) {
    m_bFailed = true;
    m_iFailedId = id;
    m_dialog.MessageBox(prompt, {}, MB_OK | MB_ICONEXCLAMATION);
    if (QWidget* w = m_dialog.GetDlgItem(id)) {
        w->setFocus(Qt::OtherFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
        }
    }
}
