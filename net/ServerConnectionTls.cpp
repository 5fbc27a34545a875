// The ends of a direct attempt: its connect on each port of the walk (in TLS when the user
// chose it), the failures the walk met, the certificate a TLS server showed and the user's
// word on it, and a server that turns out to speak another language than the client.
#include "net/ServerConnection.h"

#include <algorithm>
#include <cctype>

#include "net/TlsText.h"

namespace {

bool SameFingerprint(std::string a, std::string b) {
    const auto upper = [](std::string& s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    };
    upper(a);
    upper(b);
    return !a.empty() && a == b;
}

// A TLS record begins with its type (alert 0x15, handshake 0x16) and version 3.x.
bool LooksLikeTlsRecord(const char* data, std::size_t size) {
    if (size < 3) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(data);
    return (b[0] == 0x15 || b[0] == 0x16) && b[1] == 0x03 && b[2] <= 0x04;
}

}  // namespace

void CServerConnection::ConnectDirect(int port) {
    if (m_tls.m_bOn) {
        m_pSocket->ConnectTls(m_strHost, port, kConnectTimeoutMs);
    } else {
        m_pSocket->Connect(m_strHost, port, kConnectTimeoutMs);
    }
}

void CServerConnection::NoteWalkFailure(int error) {
    if (!IsTlsError(error) || m_tls.m_iFailure != 0) return;
    m_tls.m_iFailure = error;
    m_tls.m_iFailurePort = WalkedPort();
    if (m_pSocket) m_tls.m_strFailureText = m_pSocket->TlsFailureText();
}

std::string CServerConnection::WalkFailureText(int lastError) const {
    // A port that took the connection but not the handshake says more than the refusals.
    if (m_tls.m_iFailure != 0)
        return TlsText::FailureText(m_strHost, m_tls.m_iFailurePort, m_tls.m_iFailure,
                                    m_tls.m_strFailureText);
    return WithTimeoutHint(NoConnectionText(lastError), lastError, false);
}

void CServerConnection::OnSocketCertificate(const CPeerCertificate& certificate) {
    if (m_eSocket != ESocket::DirectConnecting || !m_tls.m_bOn || !m_pSocket ||
        m_certificateWait.m_bActive || m_pMainDialog == nullptr)
        return;
    const std::string trusted = m_pMainDialog->TrustedCertificate(m_strHost, WalkedPort());
    // Once the user has trusted a certificate for this server and port, only that one passes
    // without a word; before, one that the system's store and the name vouch for.
    const bool accepted = trusted.empty() ? certificate.m_vProblems.empty()
                                          : SameFingerprint(trusted, certificate.m_strSha256);
    if (accepted) {
        m_pSocket->AcceptCertificate();
        return;
    }
    AskAboutCertificate(certificate, trusted);
}

void CServerConnection::AskAboutCertificate(const CPeerCertificate& certificate,
                                            const std::string& trusted) {
    m_certificateWait = CCertificateWait();
    m_certificateWait.m_bActive = true;
    m_certificateWait.m_uQuestion = ++m_uQuestionSerial;
    m_certificateWait.m_iPort = WalkedPort();
    m_certificateWait.m_strSha256 = certificate.m_strSha256;
    CCertificateQuestion question;
    question.m_uId = m_certificateWait.m_uQuestion;
    question.m_strTitle = TlsText::QuestionTitle(!trusted.empty());
    question.m_strText = TlsText::QuestionText(m_strHost, WalkedPort(), certificate, trusted);
    m_pMainDialog->AskCertificateTrust(question);
}

void CServerConnection::CertificateAnswered(unsigned question, bool trust) {
    if (!m_certificateWait.m_bActive || question != m_certificateWait.m_uQuestion ||
        m_pMainDialog == nullptr)
        return;
    const CCertificateWait wait = m_certificateWait;
    m_certificateWait = CCertificateWait();
    if (!trust) {
        // The user said no: the attempt ends here, and nothing was sent; nor is it tried again.
        ReleaseSocket();
        m_pMainDialog->SetStatusText(0);
        m_pMainDialog->ConnectionEnded(EConnectionEnd::Asked);
        return;
    }
    m_pMainDialog->TrustCertificate(m_strHost, wait.m_iPort, wait.m_strSha256);
    if (wait.m_bSessionLost || m_eSocket != ESocket::DirectConnecting || !m_pSocket) {
        // The server did not wait for the user: a new attempt, which the certificate now
        // passes, if the server still shows it.
        ReleaseSocket();
        OpenConnection();
        return;
    }
    m_pSocket->AcceptCertificate();
}

void CServerConnection::OnDirectClosed(int) {
    if (m_certificateWait.m_bActive) {
        // The user is still deciding on the certificate; the answer decides what follows.
        CCertificateWait wait = m_certificateWait;
        ReleaseSocket();
        wait.m_bSessionLost = true;
        m_certificateWait = wait;
        return;
    }
    const bool unanswered = LoginUnanswered();
    const bool takenOver = EndConnection(false);
    if (unanswered && !takenOver)
        ShowBox(TlsText::LoginUnansweredText(m_tls.m_bOn), "Error", EMessageIcon::Error);
}

bool CServerConnection::LoginUnanswered() const {
    // The login goes out as the connection stands; no byte has come back since.
    return m_eSocket == ESocket::Direct && !m_bLoggedIn && m_framer.Received() == 0;
}

bool CServerConnection::EndIfTlsServer(const char* data, std::size_t size) {
    if (m_eSocket != ESocket::Direct || m_bLoggedIn || m_tls.m_bOn || m_framer.Received() != 0 ||
        !LooksLikeTlsRecord(data, size) || m_pMainDialog == nullptr)
        return false;
    // Read as a reply, the record would be a garbled login answer ("Falsches Passwort").
    const int port = m_iPortReached;
    ReleaseSocket();
    AttemptFailed(TlsText::TlsServerText(m_strHost, port));
    return true;
}
