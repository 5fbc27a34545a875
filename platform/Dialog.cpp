// The dialog base on QDialog.
#include "platform/Dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/DataExchange.h"
#include "platform/ListCtrl.h"
#include "platform/MenuTemplate.h"
#include "platform/MessageBoxService.h"
#include "platform/ProgramEnd.h"
#include "platform/Resources.h"
#include "platform/Win1252.h"

namespace {

// Builds a window from a dialog template and runs it with the command flow of a Windows dialog.
// Create loads the template if none was given, converts its units to pixels, makes the controls
// and files them by id; DoModal and CreateModeless then call OnInitDialog to fill the fields.
// Clicks, menu entries, Enter and Escape meet in DispatchCommand, where a registered handler comes
// before OnOK and OnCancel. OnOK ends the dialog only when UpdateData has read every field without
// a failure.
const char* const kTemplateWidth = "kavexTemplateWidth";

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    // Half the divisor is added away from zero before the truncating division: 5 * 6 / 4 gives (30
    // + 2) / 4 = 8, and -5 * 6 / 4 gives (-30 - 2) / 4 = -8. This needs a positive c; the callers
    // here pass 4 and 8.
    const long long r = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(r);
}

}  // namespace

CDialog::CDialog(int templateId, IMessageBoxService& messageBoxes, QWidget* parent)
    : QDialog(parent), m_iTemplateId(templateId), m_messageBoxes(messageBoxes) {}

// The id is taken from m_template because the parameter has been moved from by then. Members are
// initialized in the order of their declaration, so m_template must stay declared before
// m_iTemplateId.
CDialog::CDialog(CDialogTemplate dialogTemplate, IMessageBoxService& messageBoxes, QWidget* parent)
    : QDialog(parent),
      m_template(std::move(dialogTemplate)),
      m_iTemplateId(m_template.m_iId),
      m_bHaveTemplate(true),
      m_messageBoxes(messageBoxes) {}

CDialog::~CDialog() = default;

QSize CDialog::BaseUnits(const QFont& font) {
    // The average width as Windows takes it: the 52 letters, halved and rounded.
    const QFontMetrics fm(font);
    const int cx = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it up:
    // letters 390 pixels wide in total give 15, then (15 + 1) / 2 = 8.
    return QSize((cx / 26 + 1) / 2, fm.height());
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 8 by 16, a control of 50 by 14 units becomes 100 by 28 pixels.
QRect CDialog::MapDialogRect(const QRect& du) const {
    const QSize base = BaseUnits(font());
    return QRect(MulDiv(du.x(), base.width(), 4), MulDiv(du.y(), base.height(), 8),
                 MulDiv(du.width(), base.width(), 4), MulDiv(du.height(), base.height(), 8));
}

bool CDialog::Create() {
    // A dialog object can be run several times; its controls are made once and kept.
    if (m_bBuilt) {
        return true;
    }
    if (!m_bHaveTemplate) {
        if (!CResources::LoadDialog(m_iTemplateId, m_template, m_strBuildError)) {
            return false;
        }
        m_bHaveTemplate = true;
    }
    const CDialogTemplate& t = m_template;
    // CustomizeWindowHint switches off the default title bar buttons, so the window asks only for
    // those the template names.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    flags |= (t.m_uStyle & kDsMinimizeBox) ? Qt::Window : Qt::Dialog;
    if (t.m_uStyle & kDsSysMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (t.m_uStyle & kDsMinimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (t.m_uStyle & kDsMaximizeBox) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(t.m_strCaption);

    int top = 0;
    if (t.m_iMenuId != 0) {
        CMenuTemplate menu;
        if (!CResources::LoadMenu(t.m_iMenuId, menu, m_strBuildError)) {
            return false;
        }
        m_pMenuBar = new QMenuBar(this);
        menu.BuildMenuBar(*m_pMenuBar, [this](int id) { DispatchCommand(id); });
        // The template's height does not include the menu bar: the window grows by this much and
        // every control is moved down by it.
        top = m_pMenuBar->sizeHint().height();
    }
    const QRect client = MapDialogRect(QRect(0, 0, t.m_iWidth, t.m_iHeight));
    const QSize size(client.width(), client.height() + top);
    if (m_pMenuBar != nullptr) {
        m_pMenuBar->setGeometry(0, 0, client.width(), top);
    }
    if (t.m_uStyle & kDsThickFrame) {
        // The template's size is the smallest that holds every control; the controls follow
        // the edges their template ties them to.
        setMinimumSize(size);
        resize(size);
        m_layout.SetBaseSize(size);
        m_layout.Add(m_pMenuBar, QRect(0, 0, client.width(), top), kCsGrowWidth);
    } else {
        setFixedSize(size);
    }

    QButtonGroup* radioGroup = nullptr;
    for (const CControlTemplate& c : t.m_controls) {
        if (c.m_uStyle & kCsGroup) {
            radioGroup = nullptr;  // a group start ends the radio group before it
        }
        // radioGroup goes in by reference: the first radio button after a group start creates the
        // group, and those after it join until the next control with kCsGroup.
        QWidget* w = MakeControl(c, this, radioGroup);
        QRect r = MapDialogRect(QRect(c.m_x, c.m_y, c.m_cx, c.m_cy));
        r.translate(0, top);
        w->setGeometry(r);
        m_layout.Add(w, r, c.m_uStyle);
        if (auto* l = qobject_cast<QLabel*>(w)) {
            // Has to come after setGeometry, since it works from the label's position and height.
            FitStatic(l);
        }
        w->setEnabled(!(c.m_uStyle & kCsDisabled));
        w->setVisible(!(c.m_uStyle & kCsHidden));
        // The id -1 marks a control that nobody looks up, and several controls may share it.
        if (c.m_iId != -1) {
            m_items.insert(c.m_iId, w);
        }
    }
    m_bBuilt = true;
    return true;
}

QWidget* CDialog::MakeControl(const CControlTemplate& c, QWidget* parent,
                              QButtonGroup*& radioGroup) {
    const unsigned s = c.m_uStyle;
    const int id = c.m_iId;
    Qt::Alignment align = Qt::AlignLeft;
    if (s & kCsCenter) {
        align = Qt::AlignHCenter;
    } else if (s & kCsRight) {
        align = Qt::AlignRight;
    }
    switch (c.m_eKind) {
        case EControlKind::kStatic: {
            auto* l = new QLabel(c.m_strText, parent);
            // Without this QLabel would guess the format and could render a text containing tags
            // as rich text.
            l->setTextFormat(Qt::PlainText);
            // A static one line high shows its line whole (see FitStatic); taller ones wrap.
            const QRect r = MapDialogRect(QRect(c.m_x, c.m_y, c.m_cx, c.m_cy));
            // With a font 16 pixels high, a static of 28 pixels stays on one line and one of 32
            // wraps.
            l->setWordWrap(r.height() >= 2 * fontMetrics().height());
            // FitStatic needs the template's width after the label has been resized. Labels
            // without this property, such as icons, are left alone by it.
            l->setProperty(kTemplateWidth, r.width());
            l->setAlignment(align | Qt::AlignTop);
            if (s & kCsBorder) {
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
            }
            return l;
        }
        case EControlKind::kIcon: {
            auto* l = new QLabel(parent);
            bool ok = false;
            // An icon control carries its resource id as its text; a text that is no number falls
            // back to id 0.
            const int iconId = c.m_strText.toInt(&ok);
            l->setPixmap(CResources::LoadIcon(ok ? iconId : 0).pixmap(32, 32));
            return l;
        }
        case EControlKind::kGroupBox: {
            auto* g = new QGroupBox(c.m_strText, parent);
            // The group box is a sibling of the controls it frames, not their parent. Letting the
            // mouse through and lowering it keeps it from covering them, wherever it stands in the
            // template.
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            g->lower();
            return g;
        }
        case EControlKind::kCheckBox:
        case EControlKind::kRadio: {
            QAbstractButton* b = nullptr;
            if (c.m_eKind == EControlKind::kCheckBox) {
                b = new QCheckBox(c.m_strText, parent);
            } else {
                b = new QRadioButton(c.m_strText, parent);
                if (radioGroup == nullptr) {
                    radioGroup = new QButtonGroup(this);
                    radioGroup->setExclusive(true);
                    // The group is filed under its first button's id, the one RadioGroup and
                    // CDataExchange::Radio expect. If that button has the id -1, the group still
                    // works but cannot be looked up.
                    if (id != -1) {
                        m_radioGroups.insert(id, radioGroup);
                    }
                }
                radioGroup->addButton(b);
            }
            if (s & kCsLeftText) {
                b->setLayoutDirection(Qt::RightToLeft);
            }
            // clicked, unlike toggled, is not emitted by setChecked, so filling the fields runs no
            // command.
            connect(b, &QAbstractButton::clicked, this, [this, id] { DispatchCommand(id); });
            return b;
        }
        case EControlKind::kButton: {
            auto* b = new QPushButton(c.m_strText, parent);
            // Only the template's default button is the default: Qt would otherwise make the
            // first button default on showing. Enter on a focused button: see keyPressEvent.
            b->setAutoDefault(false);
            b->setDefault((s & kCsDefault) != 0);
            connect(b, &QAbstractButton::clicked, this, [this, id] { DispatchCommand(id); });
            return b;
        }
        case EControlKind::kEdit: {
            if (s & kCsMultiLine) {
                auto* e = new QPlainTextEdit(c.m_strText, parent);
                e->setReadOnly((s & kCsReadOnly) != 0);
                e->setLineWrapMode((s & kCsHScroll) ? QPlainTextEdit::NoWrap
                                                    : QPlainTextEdit::WidgetWidth);
                // Tab moves on to the next control instead of inserting a tab character.
                e->setTabChangesFocus(true);
                return e;
            }
            auto* e = new QLineEdit(c.m_strText, parent);
            e->setReadOnly((s & kCsReadOnly) != 0);
            e->setAlignment(align);
            if (s & kCsPassword) {
                e->setEchoMode(QLineEdit::Password);
            }
            return e;
        }
        case EControlKind::kComboBox: {
            auto* box = new QComboBox(parent);
            box->setEditable(false);
            return box;
        }
        case EControlKind::kListView: {
            auto* l = new CListCtrl(parent);
            if (!(s & kCsBorder)) {
                l->setFrameShape(QFrame::NoFrame);
            }
            return l;
        }
    }
    // A kind the switch does not know still gets an empty widget, as Create uses the result
    // without a null check.
    return new QWidget(parent);
}

void CDialog::FitStatic(QLabel* label) {
    // The desktop font may be wider than the one the layout was drawn with; a one-line text
    // then runs on to the right rather than losing its end.
    bool ok = false;
    const int templateWidth = label->property(kTemplateWidth).toInt(&ok);
    if (!ok || label->wordWrap()) {
        return;
    }
    // The text may widen the label up to the parent's right edge, but never below the template's
    // width. With a template width of 100, a text of 140 and a label at x = 20 in a parent 150
    // wide, this gives min(140, max(100, 130)) = 130.
    int width = std::max(templateWidth, label->sizeHint().width());
    if (QWidget* parent = label->parentWidget()) {
        width = std::min(width, std::max(templateWidth, parent->width() - label->x()));
    }
    label->resize(width, label->height());
}

QWidget* CDialog::GetDlgItem(int id) const {
    return m_items.value(id, nullptr);
}

// An unknown id changes nothing, because every cast of the null pointer fails.
void CDialog::SetDlgItemText(int id, const std::string& text) {
    QWidget* w = GetDlgItem(id);
    const QString q = Win1252::ToQString(text);
    if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(q);
        FitStatic(l);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(q);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(q);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(QString(q).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(q);
    }
}

QButtonGroup* CDialog::RadioGroup(int firstId) const {
    return m_radioGroups.value(firstId, nullptr);
}

QAction* CDialog::MenuAction(int command) const {
    if (m_pMenuBar == nullptr) {
        return nullptr;
    }
    for (QAction* a : m_pMenuBar->findChildren<QAction*>()) {
        // Submenu titles and separators are passed over, so only an entry that can be chosen is
        // returned.
        if (a->menu() == nullptr && !a->isSeparator() && a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

int CDialog::DoModal() {
    // While the program ends no dialog starts; one open when it ends closes as cancelled.
    if (CProgramEnd::IsEnding()) {
        return IDCANCEL;
    }
    if (!Create()) {
        // -1 tells a dialog that could not be built from one the user cancelled; m_strBuildError
        // was handed to the loaders for the reason.
        return -1;
    }
    OnInitDialog();
    const std::optional<int> result = CProgramEnd::RunModal(*this);
    // No result and Qt's own Rejected, which is 0, both become IDCANCEL. A dialog that ends itself
    // with 0 is therefore reported as cancelled too.
    return !result || *result == QDialog::Rejected ? IDCANCEL : *result;
}

// Does not show the window itself.
bool CDialog::CreateModeless() {
    if (!Create()) {
        return false;
    }
    OnInitDialog();
    return true;
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CDialog::EndDialog(int result) {
    // Calls done directly, because accept and reject are overridden to lead back into OnOK and
    // OnCancel.
    done(result);
}

void CDialog::OnCommand(int id, std::function<void()> handler) {
    m_handlers.insert(id, std::move(handler));
}

int CDialog::MessageBox(const CText& text, const CText& title, unsigned type) {
    return m_messageBoxes.MessageBox(this, text, title, type);
}

void CDialog::DoDataExchange(CDataExchange&) {}

bool CDialog::OnInitDialog() {
    // After a cancel with m_bKeepFieldsOnCancel set, the controls still hold what the user typed,
    // and filling them from the members would lose it. The flag is cleared below, so it spares the
    // fields for one start only.
    if (!m_bFieldsAsTyped) {
        UpdateData(false);
    }
    m_bFieldsAsTyped = false;
    // The first control that takes the focus gets it, as on Windows.
    for (const CControlTemplate& c : m_template.m_controls) {
        QWidget* w = c.m_iId != -1 ? GetDlgItem(c.m_iId) : nullptr;
        // Tests the template's hidden flag rather than isVisible, which is false for every control
        // as long as the dialog itself is not shown.
        if (w != nullptr && w->isEnabled() && !(c.m_uStyle & kCsHidden) &&
            w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    return true;
}

void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    m_bFieldsAsTyped = m_bKeepFieldsOnCancel;
    EndDialog(IDCANCEL);
}

void CDialog::OnClose() {
    OnCancel();
}

void CDialog::OnUnhandledCommand(int) {}

void CDialog::DispatchCommand(int id) {
    const auto it = m_handlers.constFind(id);
    // An empty function counts as no handler, so registering one brings back the default behaviour
    // for IDOK and IDCANCEL.
    if (it != m_handlers.constEnd() && *it) {
        // A copy: the handler may replace itself.
        const std::function<void()> handler = *it;
        handler();
    } else if (id == IDOK) {
        OnOK();
    } else if (id == IDCANCEL) {
        OnCancel();
    } else {
        OnUnhandledCommand(id);
    }
}

// Replaces QDialog's closing, so that Qt's own ways to accept also validate the fields. It goes
// straight to OnOK, past any handler registered for IDOK.
void CDialog::accept() {
    OnOK();
}

void CDialog::reject() {
    OnCancel();
}

void CDialog::closeEvent(QCloseEvent* event) {
    // The dialog decides: OnClose ends it (or not) through EndDialog.
    event->ignore();
    OnClose();
}

void CDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Nothing is placed until Create has added the controls; a resize before that has nothing to
    // move.
    if (m_layout.IsEmpty()) {
        return;
    }
    m_layout.Apply(size());
    // A one-line static may run on past its template width; the room for it changed.
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        FitStatic(l);
    }
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number pad arrives with KeypadModifier and still counts as pressed
    // alone.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A focused push button, or the default button, takes Enter; otherwise it is OK,
        // as on Windows (QDialog alone would do nothing).
        for (QPushButton* b : findChildren<QPushButton*>()) {
            if (b->isVisible() && (b->isDefault() || b->hasFocus())) {
                // A disabled button still uses up the key: Enter then does nothing instead of
                // falling through to IDOK.
                if (b->isEnabled()) {
                    b->click();
                }
                return;
            }
        }
        DispatchCommand(IDOK);
        return;
    }
    if (plain && event->key() == Qt::Key_Escape) {
        // Goes through DispatchCommand and not reject, so a handler registered for IDCANCEL sees
        // Escape as well.
        DispatchCommand(IDCANCEL);
        return;
    }
    QDialog::keyPressEvent(event);
}
