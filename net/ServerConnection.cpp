// The server connection's own life: direct login with the port walk, the close, the socket's
// events, and the sending of every request, directly or inside a proxy envelope.
#include "net/ServerConnection.h"

#include <cerrno>

#include "model/Wipe.h"
#include "net/HostName.h"
#include "net/ProxyEnvelope.h"

namespace {

constexpr CSource kNoConnection = KX_TR("Es konnte keine Verbindung hergestellt werden [Code: %1]");
constexpr CSource kNoProxy =
    KX_TR("Es konnte keine Verbindung zum Proxy hergestellt werden [Code: %1]");
constexpr CSource kServerTimeout = KX_TR(
    "Zeitüberschreitung: Der Server hat nicht rechtzeitig geantwortet. Bitte Servername und "
    "Port prüfen.");
constexpr CSource kProxyTimeout = KX_TR(
    "Zeitüberschreitung: Der Proxy hat nicht rechtzeitig geantwortet. Bitte Proxy-Server und "
    "Proxy-Port prüfen.");
constexpr CSource kLineBreakInEnvelope = KX_TR(
    "Benutzername, Passwort oder Befehl enthält einen Zeilenumbruch und kann nicht über den "
    "Proxy gesendet werden.\r\nBitte die Eingabe korrigieren.");
constexpr CSource kError = KX_TR("Error");
constexpr CSource kServerName = KX_TR("Der Servername");
constexpr CSource kInServerSettings = KX_TR("unter Optionen > Server");

bool IsPort(int port) {
    return port >= 1 && port <= 65535;
}

// Port `offset` of the walk that starts at `configured`; false when it lies outside 1 to
// 65535. The configured port is checked before the offset is added, so no value the settings
// hold can overflow the sum.
bool WalkPort(int configured, int offset, int& port) {
    if (!IsPort(configured)) return false;
    port = configured + offset;
    return IsPort(port);
}

}  // namespace

CText CServerConnection::WithTimeoutHint(CText text, int error, bool proxy) {
    if (error == ETIMEDOUT) {
        // On a line of its own.
        const std::string german = text.German();
        if (german.size() < 2 || german.compare(german.size() - 2, 2, "\r\n") != 0) {
            text += CText::Value("\r\n");
        }
        text += proxy ? kProxyTimeout : kServerTimeout;
    }
    return text;
}

CText CServerConnection::NoConnectionText(int error) {
    return kNoConnection.Arg(std::to_string(error)) + CText::Value("\r\n");
}

CServerConnection::CServerConnection(ISocketFactory& factory, IClock& clock)
    : m_factory(factory), m_clock(clock), m_deadline(clock.CreateTimer([this] { OnDeadline(); })) {
    m_szWord[0] = '\0';
}

CServerConnection::~CServerConnection() {
    ReleaseSocket();
}

void CServerConnection::SetMainDialog(IConnectionHost* host) {
    m_pMainDialog = host;
    m_bLoggedIn = false;
    ResetBatch(0);
}

void CServerConnection::ResetBatch(int) {
    // A command's wait is over as far as the window goes; its late answer is applied to
    // nothing.
    EndRequest(CActivityReport::EState::ListReset);
    m_iActual = 0;
    m_iUpdate = 0;
    m_bTransmitting = false;
    m_bBusy = false;
    // Requests still owed keep the list they were made for, which is now an earlier one.
    ++m_uListGeneration;
    // A proxy request still waiting for the password belonged to the batch just ended.
    m_passwordWait.m_bRequest = false;
    m_passwordWait.m_strCommand.clear();
}

namespace {

// A request that names a link by its place follows the link, or notes that it went.
void MoveRequest(CRequestInFlight& request, const CRemovedLinks& removed) {
    if (!request.IsBatchRequest() || request.m_iLink < 0) return;
    if (!request.m_bLinkGone && WasRemoved(request.m_iLink, removed)) request.m_bLinkGone = true;
    request.m_iLink = PositionAfterRemoval(request.m_iLink, removed);
}

}  // namespace

void CServerConnection::LinksRemoved(const CRemovedLinks& removed) {
    if (removed.empty()) return;
    m_iActual = PositionAfterRemoval(m_iActual, removed);
    m_iUpdate = PositionAfterRemoval(m_iUpdate, removed);
    for (CRequestInFlight& request : m_owed) MoveRequest(request, removed);
    MoveRequest(m_pendingRequest, removed);
    MoveRequest(m_passwordWait.m_request, removed);
    RecountAfterRemoval();
}

bool CServerConnection::OpenConnection() {
    if (m_pMainDialog == nullptr) return false;
    CData& data = m_pMainDialog->Data();
    if (m_bLoggedIn || data.IsProxy()) return true;
    if (IsConnecting()) return true;
    if (!m_pMainDialog->PasswordReady()) {
        // The attempt has begun as far as the user sees: the button cancels it.
        m_passwordWait.m_bLogin = true;
        m_pMainDialog->ConnectStarted();
        return true;
    }

    std::string user, password;
    const CWipeOnExit wipePassword(password);
    data.GetServer(m_strHost, m_iPort, user, password, m_bViaProxy);
    m_tls = CTlsAttempt();
    m_tls.m_bOn = m_pMainDialog->UseTls(m_strHost, m_iPort);
    const bool proxyAwaiting = ProxyRequestOpen();
    // One socket at a time: a connection left over from a refused login goes first.
    ReleaseSocket();
    if (proxyAwaiting) EndRequest(CActivityReport::EState::ConnectionEnded);

    // A name from an older data.ini that the settings dialog would refuse now.
    if (!IsHostName(m_strHost)) {
        m_pMainDialog->SetStatusText(0);
        ShowBox(HostNameRefusal(kServerName, m_strHost, kInServerSettings), kError,
                EMessageIcon::Error);
        return false;
    }
    m_strHost = HostToConnect(m_strHost);
    int port = 0;
    if (!WalkPort(m_iPort, 0, port)) {
        // No port of the walk can be tried, so none accepts.
        AttemptFailed(NoConnectionText(kErrorBadPort));
        return false;
    }
    m_pSocket = m_factory.CreateSocket(*this);
    if (!m_pSocket) {
        AttemptFailed(kNoConnection.Arg(std::to_string(m_factory.LastError())));
        return false;
    }
    m_eSocket = ESocket::DirectConnecting;
    BuildLoginMessage(user, password, m_strPending);
    m_pendingRequest = CRequestInFlight::Login();
    m_pMainDialog->ConnectStarted();
    ConnectDirect(port);
    return true;
}

void CServerConnection::HandleLoginReply(const std::string& text) {
    if (m_pMainDialog == nullptr) return;
    // The login is answered either way, so no deadline runs for it any more.
    if (!m_owed.empty() && m_owed.front().m_eKind == ERequest::Login) m_owed.pop_front();
    if (StartsWithKeyword(text.c_str(), "LOGIN OK")) {
        // Every reply from here on is judged by what it answers.
        m_bLoggedIn = true;
        // A connection that the host made again by itself says so in the status line.
        const bool announce = !m_pMainDialog->Reconnecting();
        m_pMainDialog->SetStatusText(1);
        if (announce) {
            ShowBox(KX_TR("Mit Server verbunden"), KX_TR("Information"), EMessageIcon::Information);
        }
        // The box ran its own loop: the connection may have ended meanwhile.
        if (m_bLoggedIn && m_iActual != LinkCount()) SendCommand(kSubmitBatch, std::string());
    } else {
        // The connection stays, not logged in: the next reply is judged as the login's again.
        m_pMainDialog->LoginRefused();
        ShowBox(KX_TR("Falsches Passwort"), KX_TR("Information"), EMessageIcon::Error);
    }
}

void CServerConnection::PasswordArrived() {
    if (m_passwordWait.m_bLogin) {
        m_passwordWait.m_bLogin = false;
        // Switched to the proxy meanwhile: no login any more, and the button shows it.
        if (m_pMainDialog != nullptr && m_pMainDialog->Data().IsProxy()) {
            m_pMainDialog->SetStatusText(0);
        } else {
            OpenConnection();
        }
    }
    if (m_passwordWait.m_bRequest) {
        std::string command = std::move(m_passwordWait.m_strCommand);
        const CRequestInFlight request = m_passwordWait.m_request;
        m_passwordWait = CPasswordWait();
        SendRequest(std::move(command), request);
    }
}

void CServerConnection::OnClose(int) {
    EndConnection(true);
}

bool CServerConnection::EndConnection(bool asked) {
    const bool proxyAwaiting = ProxyRequestOpen() || m_passwordWait.m_bRequest;
    const bool direct = m_eSocket == ESocket::Direct || m_eSocket == ESocket::DirectConnecting ||
                        m_passwordWait.m_bLogin;
    m_passwordWait = CPasswordWait();
    ReleaseSocket();
    if (m_pMainDialog == nullptr) return false;
    m_pMainDialog->SetStatusText(0);
    // A proxy request cut off by the user, or anything under way on the logged-in
    // connection, can get no answer any more.
    if (proxyAwaiting || m_bLoggedIn) EndRequest(CActivityReport::EState::ConnectionEnded);
    const EConnectionEnd how = asked         ? EConnectionEnd::Asked
                               : m_bLoggedIn ? EConnectionEnd::Lost
                                             : EConnectionEnd::Failed;
    // Proxy connections end after every request: nothing the host would connect again. The
    // user's end is always told (it also stops a reconnection that waits between attempts).
    const bool told = (asked || direct || m_bLoggedIn) && m_pMainDialog->ConnectionEnded(how);
    const bool takenOver = told && how != EConnectionEnd::Asked;
    if (m_bLoggedIn) {
        m_bLoggedIn = false;
        if (!takenOver) {
            ShowBox(KX_TR("Verbindung geschlossen"), KX_TR("Info"), EMessageIcon::Information);
        }
        ResetBatch(0);
    }
    return takenOver;
}

void CServerConnection::AttemptFailed(const CText& text) {
    if (m_pMainDialog == nullptr) return;
    m_pMainDialog->SetStatusText(0);
    if (!m_pMainDialog->ConnectionEnded(EConnectionEnd::Failed)) {
        ShowBox(text, kError, EMessageIcon::Error);
    }
}

void CServerConnection::Close() {
    m_passwordWait = CPasswordWait();
    ReleaseSocket();
    m_bLoggedIn = false;
}

void CServerConnection::SendCommand(int kind, std::string text) {
    if (m_pMainDialog == nullptr) return;
    m_bViaProxy = m_pMainDialog->Data().IsProxy() ? 1 : 0;
    if ((!m_bLoggedIn && !m_bViaProxy) || m_bBusy || m_bTransmitting) return;
    if (kind != kCommand && kind != kSubmitBatch && kind != kStatusBatch) return;
    m_bBusy = true;
    switch (kind) {
        case kCommand: {
            text = CutAtNul(std::move(text));
            CRequestInFlight request = CRequestInFlight::Command(text);
            CActivityReport waiting;
            waiting.m_eWork = CActivityReport::EWork::Command;
            waiting.m_bViaProxy = m_bViaProxy != 0;
            waiting.m_strAsked = request.m_strAsked;
            SendRequest(std::move(text), std::move(request));
            // Told once the request is on its way (or waits for the password): one that could
            // not go out has ended already.
            if (m_bBusy) Report(waiting);
            break;
        }
        case kSubmitBatch:
            m_iActual = 0;
            m_bTransmitting = true;
            BeginBatch(CActivityReport::EWork::Submission);
            SubmitNextLink();
            break;
        case kStatusBatch:
            m_iUpdate = 0;
            m_bTransmitting = true;
            BeginBatch(CActivityReport::EWork::Status);
            SendUpdate();
            break;
    }
}

void CServerConnection::SendRequest(std::string text, CRequestInFlight request) {
    text = CutAtNul(std::move(text));
    request.m_uListGeneration = m_uListGeneration;
    if (m_pMainDialog->Data().IsProxy() && !m_pMainDialog->PasswordReady()) {
        // The envelope carries the password: the request waits with the gate shut.
        m_passwordWait.m_bRequest = true;
        m_passwordWait.m_strCommand = std::move(text);
        m_passwordWait.m_request = request;
        return;
    }
    if (m_pMainDialog->Data().IsProxy()) {
        SendThroughProxy(text, request);
        return;
    }
    text += '\0';
    if (m_eSocket != ESocket::Direct || !m_pSocket || !m_pSocket->Send(text)) {
        // Nothing went out, so no reply will come: do not leave the gate shut.
        EndRequest(CActivityReport::EState::NotSent);
        return;
    }
    Owe(std::move(request));
}

void CServerConnection::SendThroughProxy(const std::string& command, CRequestInFlight request) {
    CEnvelopeFields fields;
    fields.m_strCommand = command;
    m_pMainDialog->Data().GetServer(fields.m_strServer, fields.m_iServerPort, fields.m_strUser,
                                    fields.m_strPassword, m_bViaProxy);
    std::string envelope;
    switch (BuildProxyEnvelope(fields, envelope)) {
        case EEnvelope::kOk:
            break;
        case EEnvelope::kBadServer:
            ShowBox(HostNameRefusal(kServerName, CutAtNul(fields.m_strServer), kInServerSettings),
                    kError, EMessageIcon::Error);
            EndRequest(CActivityReport::EState::NotSent);
            return;
        case EEnvelope::kLineBreak:
            ShowBox(kLineBreakInEnvelope, kError, EMessageIcon::Error);
            EndRequest(CActivityReport::EState::NotSent);
            return;
    }
    std::string proxyHost;
    int proxyPort = 0;
    m_pMainDialog->Data().GetProxy(proxyHost, proxyPort);

    // The earlier connection goes first; as a closed socket reports nothing, its late close
    // can never end the new one.
    const bool hadLogin = m_eSocket == ESocket::Direct && m_bLoggedIn;
    ReleaseSocket();
    if (hadLogin) {
        m_bLoggedIn = false;
        m_pMainDialog->SetStatusText(0);
    }

    if (!IsHostName(proxyHost)) {
        ShowBox(HostNameRefusal(KX_TR("Der Name des Proxy-Servers"), proxyHost, kInServerSettings),
                kError, EMessageIcon::Error);
        EndRequest(CActivityReport::EState::NotSent);
        return;
    }
    if (!IsPort(proxyPort)) {
        ShowBox(kNoProxy.Arg(std::to_string(kErrorBadPort)), kError, EMessageIcon::Error);
        EndRequest(CActivityReport::EState::NotSent);
        return;
    }
    m_pSocket = m_factory.CreateSocket(*this);
    if (!m_pSocket) {
        ShowBox(kNoProxy.Arg(std::to_string(m_factory.LastError())), kError, EMessageIcon::Error);
        EndRequest(CActivityReport::EState::NotSent);
        return;
    }
    m_eSocket = ESocket::ProxyConnecting;
    m_framer.Reset(CReplyFramer::EMode::ProxyResponse);
    WipeString(m_strPending);
    m_strPending.swap(envelope);
    AppendSecret(m_strPending, std::string_view("\0", 1));
    m_pendingRequest = request;
    m_pSocket->Connect(HostToConnect(proxyHost), proxyPort, kConnectTimeoutMs);
}

void CServerConnection::Owe(CRequestInFlight request) {
    request.m_uSocket = m_uSocketSerial;
    // Whatever has been received by now came before the request and cannot answer it.
    request.m_uReceivedBefore = m_framer.Received();
    request.m_llSentAtMs = m_clock.NowMs();
    request.m_previousStatusJob = m_lastStatusJob;
    m_lastStatusJob = request.StatusJob();
    m_owed.push_back(std::move(request));
    if (!m_bDeadlineArmed) {
        m_bDeadlineArmed = true;
        m_deadline->Start(kAnswerTimeoutMs);
    }
}

void CServerConnection::OnDeadline() {
    m_bDeadlineArmed = false;
    if (m_owed.empty()) return;
    const std::int64_t waited = m_clock.NowMs() - m_owed.front().m_llSentAtMs;
    if (waited < kAnswerTimeoutMs) {
        // Answers came meanwhile; the request now oldest has time left.
        m_bDeadlineArmed = true;
        m_deadline->Start(static_cast<int>(kAnswerTimeoutMs - waited));
        return;
    }
    OnRequestUnanswered(m_owed.front(), waited);
}

void CServerConnection::OnRequestUnanswered(CRequestInFlight request, std::int64_t waitedMs) {
    const bool viaProxy = m_eSocket == ESocket::Proxy;
    const bool wasLoggedIn = m_bLoggedIn;
    // The connection goes, and with it whatever it still owes: an answer that comes later
    // can never meet a newer request.
    ReleaseSocket();
    if (m_pMainDialog == nullptr) return;
    if (!viaProxy) m_bLoggedIn = false;
    m_pMainDialog->SetStatusText(0);
    CActivityReport report;
    report.m_eState = CActivityReport::EState::NoAnswer;
    report.m_bViaProxy = viaProxy;
    report.m_strAsked = request.m_strAsked;
    report.m_iWaitedSeconds = static_cast<int>(waitedMs / 1000);
    if (m_bTransmitting) {
        EndBatch(CActivityReport::EState::NoAnswer, report);
    } else {
        m_bBusy = false;
        report.m_eWork = request.m_eKind == ERequest::Login ? CActivityReport::EWork::Login
                                                            : CActivityReport::EWork::Command;
        Report(report);
    }
    // As any close of a logged-in connection: the batch positions start again.
    if (wasLoggedIn && !viaProxy) ResetBatch(0);
    // A direct connection that stopped answering is lost like one the server closed (the
    // status line then tells of the attempts to come); an unanswered login is a failed
    // attempt.
    if (!viaProxy) {
        m_pMainDialog->ConnectionEnded(wasLoggedIn ? EConnectionEnd::Lost : EConnectionEnd::Failed);
    }
}

const CRequestInFlight& CServerConnection::RequestInFlight() const {
    static const CRequestInFlight kNone;
    if (m_owed.empty() || m_owed.back().m_eKind == ERequest::Login) return kNone;
    return m_owed.back().m_uListGeneration == m_uListGeneration ? m_owed.back() : kNone;
}

void CServerConnection::OnSocketConnected() {
    if (m_eSocket == ESocket::DirectConnecting) {
        m_eSocket = ESocket::Direct;
        m_iPortReached = WalkedPort();
        m_iPortOffset = 0;
        // Should the login not go out, the socket reports the broken connection as a close.
        m_pSocket->Send(m_strPending);
        WipeString(m_strPending);
        Owe(m_pendingRequest);
    } else if (m_eSocket == ESocket::ProxyConnecting) {
        m_eSocket = ESocket::Proxy;
        const bool sent = m_pSocket->Send(m_strPending);
        WipeString(m_strPending);
        if (!sent) {
            const int error = m_pSocket->SendError();
            ReleaseSocket();
            ShowBox(kNoProxy.Arg(std::to_string(error)), kError, EMessageIcon::Error);
            EndRequest(CActivityReport::EState::NotSent);
            return;
        }
        Owe(m_pendingRequest);
    }
}

void CServerConnection::OnSocketConnectFailed(int error) {
    if (m_eSocket == ESocket::DirectConnecting) {
        NoteWalkFailure(error);
        int port = 0;
        if (++m_iPortOffset < kPortCount) {
            if (WalkPort(m_iPort, m_iPortOffset, port)) {
                ConnectDirect(port);
                return;
            }
            // The walk has passed 65535: the ports left cannot be tried.
            error = kErrorBadPort;
        }
        const CText text = WalkFailureText(error);
        ReleaseSocket();
        AttemptFailed(text);
    } else if (m_eSocket == ESocket::ProxyConnecting) {
        ReleaseSocket();
        ShowBox(WithTimeoutHint(kNoProxy.Arg(std::to_string(error)), error, true), kError,
                EMessageIcon::Error);
        EndRequest(CActivityReport::EState::NotSent);
    }
}

void CServerConnection::OnSocketData(const char* data, std::size_t size) {
    if (EndIfTlsServer(data, size)) return;
    OnReceive(data, size);
}

bool CServerConnection::ProxyRequestOpen() const {
    return m_eSocket == ESocket::ProxyConnecting ||
           (m_eSocket == ESocket::Proxy && !m_framer.Finished());
}

void CServerConnection::ReleaseSocket() {
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket.reset();
    }
    m_eSocket = ESocket::None;
    m_framer.Reset(CReplyFramer::EMode::Messages);
    WipeString(m_strPending);
    m_pendingRequest = CRequestInFlight();
    m_iPortOffset = 0;
    m_iPortReached = 0;
    // A question about the certificate of this socket's session is moot.
    m_certificateWait = CCertificateWait();
    // A closed connection delivers none of the replies it owed.
    m_owed.clear();
    m_lastStatusJob.reset();
    if (m_bDeadlineArmed) {
        m_deadline->Stop();
        m_bDeadlineArmed = false;
    }
    ++m_uSocketSerial;
}

void CServerConnection::EndRequest(CActivityReport::EState how) {
    if (m_bTransmitting) {
        EndBatch(how);
        return;
    }
    const bool command = m_bBusy;
    m_bBusy = false;
    if (command) {
        // The window stops saying that the command waits.
        CActivityReport over;
        over.m_eWork = CActivityReport::EWork::Command;
        over.m_eState = CActivityReport::EState::Completed;
        over.m_bViaProxy = m_bViaProxy != 0;
        Report(over);
    }
}

void CServerConnection::ShowBox(const CText& text, const CText& title, EMessageIcon icon) {
    if (m_pMainDialog != nullptr) m_pMainDialog->MessageBox(text, title, icon);
}

int CServerConnection::LinkCount() const {
    return m_pMainDialog == nullptr ? 0 : static_cast<int>(m_pMainDialog->Links().size());
}
