// The command window: Get and Send hand the input line to the main window, the incoming pane
// records every reply.
#include "dialogs/CommandWindow.h"

#include "dialogs/CommandWindowHost.h"
#include "dialogs/IncomingPane.h"
#include "platform/DataExchange.h"
#include "platform/Translation.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {
constexpr CSource kDroppedNoteText =
    KX_TR("[Ältere Antworten wurden verworfen; hier stehen nur die neuesten.]");
}  // namespace

const std::string CCommandWindow::kDroppedNote = kDroppedNoteText.German();

CCommandWindow::CCommandWindow(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {
    OnCommand(kIdGet, [this] { OnGet(); });
    OnCommand(kIdSend, [this] { OnSend(); });
}

CCommandWindow::~CCommandWindow() = default;

bool CCommandWindow::CreateHidden() {
    if (GetDlgItem(kIdInput) != nullptr) return true;
    return CreateModeless();
}

void CCommandWindow::ShowWindow() {
    show();
    raise();
    activateWindow();
}

void CCommandWindow::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdInput, m_strInput);
    // The panes are read-only and their members are the record: reading them back would only
    // cost time with a long text and turn a reply's bare CR or LF into CR LF.
    if (!dx.SaveAndValidate()) {
        if (m_pIncomingPane != nullptr) m_pIncomingPane->Refresh();
        dx.Text(kIdOutgoing, m_strOutgoing);
    }
}

bool CCommandWindow::OnInitDialog() {
    for (const int id : {kIdOutgoing, kIdIncoming}) {
        if (auto* pane = Item<QPlainTextEdit>(id)) {
            pane->setLineWrapMode(QPlainTextEdit::NoWrap);
            pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // Appending must not keep a second copy of every reply for undo.
            pane->document()->setUndoRedoEnabled(false);
        }
    }
    if (QPlainTextEdit* pane = IncomingPane()) {
        m_pIncomingPane =
            std::make_unique<CIncomingPane>(m_incoming, *pane, Translation::Text(kDroppedNoteText));
    }
    // Neither button may become the default as the focus passes over it: Enter in the input
    // line closes the window and must never send the line by accident.
    for (const int id : {kIdGet, kIdSend}) {
        if (auto* button = Item<QPushButton>(id)) button->setAutoDefault(false);
    }
    return CDialog::OnInitDialog();
}

void CCommandWindow::OnGet() {
    if (!UpdateData(true)) return;
    if (m_pMainDialog == nullptr) return;
    m_pMainDialog->AddLink(m_strInput);
    m_pMainDialog->SendToServer(1, std::string());
}

void CCommandWindow::OnSend() {
    if (!UpdateData(true)) return;
    if (m_pMainDialog == nullptr) return;
    m_pMainDialog->SendToServer(0, m_strInput);
}

void CCommandWindow::AppendIncoming(const std::string& text) {
    m_incoming.Append(text);
    // Not built yet: building shows the whole log.
    if (m_pIncomingPane != nullptr) m_pIncomingPane->Appended();
}

std::string CCommandWindow::Incoming() const {
    std::string text;
    if (m_incoming.Dropped()) {
        text = kDroppedNote;
        text += "\r\n";
    }
    text += m_incoming.Text();
    return text;
}

void CCommandWindow::OnOK() {
    EndDialog(IDOK);
}

void CCommandWindow::OnCancel() {
    EndDialog(IDCANCEL);
}

QPlainTextEdit* CCommandWindow::IncomingPane() const {
    return Item<QPlainTextEdit>(kIdIncoming);
}
