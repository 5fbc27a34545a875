// The main window's connection controls and server queries, and what the connection asks of
// the window: its message boxes, the connect button's label, the command window's replies
// and the rows of the links it updates.
#include "app/MainDialog.h"

#include <QPushButton>

#include "app/MainDialogIds.h"
#include "platform/Translation.h"

using namespace MainDialogIds;

void CMainDialog::RouteConnectionCommands() {
    OnCommand(kIdConnect, [this] { OnConnectButton(); });
    OnCommand(kIdUpdate, [this] { OnUpdateButton(); });
    OnCommand(kIdDebug, [this] { OnDebugButton(); });
    OnCommand(kCmdConnect, [this] { OnConnect(); });
    OnCommand(kCmdDisconnect, [this] { OnDisconnect(); });
    OnCommand(kCmdUsers, [this] { OnUsers(); });
    OnCommand(kCmdVersion, [this] { OnServerVersion(); });
    OnCommand(kCmdVar, [this] { OnVar(); });
    OnCommand(kCmdCmd, [this] { OnCmd(); });
}

void CMainDialog::ConnectStarted() {
    // The attempt can be cancelled with the button, so it says so until the outcome.
    m_btnConnect->setText(Translation::Text(KX_TR("Trennen")));
}

void CMainDialog::MessageBox(const CText& text, const CText& title, EMessageIcon icon) {
    unsigned type = MB_OK;
    if (icon == EMessageIcon::Information) {
        type |= MB_ICONINFORMATION;
    } else if (icon == EMessageIcon::Error) {
        type |= MB_ICONERROR;
    }
    CDialog::MessageBox(text, title, type);
}

void CMainDialog::AppendIncoming(const std::string& text) {
    m_cmdWindow.AppendIncoming(text);
}

void CMainDialog::UpdateListEntry(CLink& link) {
    UpdateListEntry(&link);
}

bool CMainDialog::SendToServer(int kind, std::string text) {
    if (!m_bConnected && !m_data.IsProxy()) {
        return false;
    }
    m_connection.SendCommand(kind, std::move(text));
    return true;
}

void CMainDialog::OnConnectButton() {
    if (m_data.IsProxy()) {
        MessageBox(KX_TR("Es wurde Verbindung über Proxy gewählt!"), KX_TR("Info"), MB_OK);
        return;
    }
    // By the connection's state, not the label: a press during an attempt cancels it.
    if (m_connection.IsOpen()) {
        m_connection.OnClose(10);
        m_btnConnect->setText(Translation::Text(KX_TR("Verbinden")));
    } else {
        // The label follows the attempt (ConnectStarted, then SetStatusText).
        m_connection.OpenConnection();
    }
}

void CMainDialog::OnConnect() {
    m_connection.OpenConnection();
}

void CMainDialog::OnDisconnect() {
    m_connection.OnClose(10);
}

void CMainDialog::OnUsers() {
    m_connection.SendCommand(CServerConnection::kCommand, "USERS");
}

void CMainDialog::OnServerVersion() {
    m_connection.SendCommand(CServerConnection::kCommand, "VERSION");
}

void CMainDialog::OnVar() {
    m_connection.SendCommand(CServerConnection::kCommand, "VAR");
}

void CMainDialog::OnUpdateButton() {
    m_connection.SendCommand(CServerConnection::kStatusBatch, std::string());
}

void CMainDialog::OnDebugButton() {
    m_connection.DumpMode(1);
}

void CMainDialog::OnCmd() {
    m_cmdWindow.ShowWindow();
}
