// The main window's connection controls and server queries, and what the connection asks of
// the window: its message boxes, the connect button's label, the command window's replies
// and the rows of the links it updates.
#include "app/MainDialog.h"

#include <QPushButton>
#include <QTimer>

#include "app/MainDialogIds.h"
#include "app/Reconnect.h"
#include "app/UiText.h"
#include "app/UserPreferences.h"

using namespace MainDialogIds;

void CMainDialog::RouteConnectionCommands() {
    m_reconnect = std::make_unique<CReconnect>([this] { AttemptReconnect(); },
                                               [this](int) { ShowConnectionState(); });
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
    m_btnConnect->setText(QStringLiteral("Trennen"));
}

void CMainDialog::MessageBox(const std::string& text, const std::string& title, EMessageIcon icon) {
    unsigned type = MB_OK;
    if (icon == EMessageIcon::Information) {
        type |= MB_ICONINFORMATION;
    } else if (icon == EMessageIcon::Error) {
        type |= MB_ICONERROR;
    }
    CDialog::MessageBox(text, title, type);
}

bool CMainDialog::UseTls(const std::string& server, int port) {
    return m_preferences != nullptr && m_preferences->UseTls(server, port);
}

std::string CMainDialog::TrustedCertificate(const std::string& server, int port) {
    return m_preferences != nullptr ? m_preferences->TrustedCertificate(server, port)
                                    : std::string();
}

void CMainDialog::TrustCertificate(const std::string& server, int port, const std::string& sha256) {
    if (m_preferences != nullptr) m_preferences->SetTrustedCertificate(server, port, sha256);
}

void CMainDialog::AskCertificateTrust(const CCertificateQuestion& question) {
    // From the loop, so the connection's call returns first. "Nein" is the default: Enter
    // trusts nothing, and neither does a box the program's end closes.
    QTimer::singleShot(0, this, [this, question] {
        const int answer = MessageBox(question.m_strText, question.m_strTitle,
                                      MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        m_connection.CertificateAnswered(question.m_uId, answer == IDYES);
    });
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
        MessageBox(UiText::Text("Es wurde Verbindung über Proxy gewählt!"), "Info", MB_OK);
        return;
    }
    // Between two attempts the button reads "Trennen": it stops them.
    if (m_reconnect->IsWaiting()) {
        m_reconnect->Stop();
        m_btnConnect->setText(QStringLiteral("Verbinden"));
        ShowConnectionState();
        return;
    }
    // By the connection's state, not the label: a press during an attempt cancels it.
    if (m_connection.IsOpen()) {
        m_connection.OnClose(10);
        m_btnConnect->setText(QStringLiteral("Verbinden"));
    } else {
        // The label follows the attempt (ConnectStarted, then SetStatusText).
        m_connection.OpenConnection();
    }
}

void CMainDialog::OnConnect() {
    // The user's own attempt now, instead of the one the pause waits for.
    if (m_reconnect->IsWaiting()) {
        m_reconnect->Stop();
        ShowConnectionState();
    }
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

bool CMainDialog::KeepsConnection() const {
    std::string server, user, password;
    int port = 0;
    int proxy = 0;
    m_data.GetServer(server, port, user, password, proxy);
    return !m_data.IsProxy() && m_preferences->KeepConnection(server, port);
}

bool CMainDialog::KeepConnection(const std::string& server, int port) {
    return m_preferences->KeepConnection(server, port);
}

bool CMainDialog::ConnectionEnded(EConnectionEnd how) {
    if (m_eLife != ELife::kRunning) {
        m_reconnect->Stop();
        return false;
    }
    switch (how) {
        case EConnectionEnd::Asked:
            m_reconnect->Stop();
            ShowConnectionState();
            return false;
        case EConnectionEnd::Lost:
            if (!KeepsConnection()) return false;
            m_reconnect->Lost();
            ShowConnectionState();
            return true;
        case EConnectionEnd::Failed:
            if (!m_reconnect->IsAttempting()) return false;
            m_reconnect->AttemptFailed();
            ShowConnectionState();
            return true;
    }
    return false;
}

void CMainDialog::LoginRefused() {
    if (!m_reconnect->IsActive()) return;
    // A refused login will be refused again: the user has to look at the settings.
    m_reconnect->Stop();
    ShowConnectionState();
}

bool CMainDialog::Reconnecting() {
    return m_reconnect->IsAttempting();
}

void CMainDialog::AttemptReconnect() {
    // The settings may have changed during the pause: to the proxy, or to a server that is
    // not to be kept.
    if (!KeepsConnection() || m_eLife != ELife::kRunning) {
        m_reconnect->Stop();
        ShowConnectionState();
        return;
    }
    ShowConnectionState();
    m_connection.OpenConnection();
}
