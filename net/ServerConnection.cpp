// The server connection: direct login with the port walk, proxy envelopes, reply framing and
// grammar, and the submission and status batches driven by the replies.
#include "net/ServerConnection.h"

#include "net/CommandText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

const char kNoConnection[] = "Es konnte keine Verbindung hergestellt werden [Code: ";
const char kNoProxy[] = "Es konnte keine Verbindung zum Proxy hergestellt werden [Code: ";
// Windows-1252: \xFC is u-umlaut, \xE4 a-umlaut.
const char kServerTimeout[] =
    "Zeit\xFC"
    "berschreitung: Der Server hat nicht rechtzeitig geantwortet. Bitte Servername und Port "
    "pr\xFC"
    "fen.";
const char kProxyTimeout[] =
    "Zeit\xFC"
    "berschreitung: Der Proxy hat nicht rechtzeitig geantwortet. Bitte Proxy-Server und "
    "Proxy-Port pr\xFC"
    "fen.";
const char kProxyNoAnswer[] =
    "Der Proxy hat die Verbindung ohne Antwort geschlossen.\r\nBitte den Befehl erneut senden.";
const char kLineBreakInEnvelope[] =
    "Benutzername, Passwort oder Befehl enth\xE4"
    "lt einen Zeilenumbruch und kann nicht \xFC"
    "ber den Proxy gesendet werden.\r\nBitte die Eingabe korrigieren.";
const char kAnswerLabel[] = "Kavex Answer:";

// A text as the C string it would be: everything from the first NUL on is dropped, so no
// message carries a NUL before its end.
std::string CutAtNul(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The reply's first characters against a keyword, ASCII letters without regard to case.
bool StartsWithKeyword(const char* text, const char* keyword) {
    for (; *keyword; ++text, ++keyword) {
        if (*text == '\0') return false;
        char a = *text, b = *keyword;
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

// An optional sign and the leading digits; anything else reads as 0. Saturates instead of
// overflowing on absurd digit runs.
int ReadNumber(const std::string& word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) negative = word[i++] == '-';
    long long value = 0;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// The answer carried by a proxy response: the value of its "Kavex Answer:" header up to the
// line's CR LF, empty when the label or the line end is missing. Blanks after the colon are
// the header's optional white space, not part of the reply.
std::string UnwrapProxyAnswer(const std::string& response) {
    std::size_t start = response.find(kAnswerLabel);
    if (start == std::string::npos) return std::string();
    start += sizeof(kAnswerLabel) - 1;
    while (start < response.size() && (response[start] == ' ' || response[start] == '\t')) {
        ++start;
    }
    const std::size_t end = response.find("\r\n", start);
    if (end == std::string::npos) return std::string();
    return response.substr(start, end - start);
}

std::string WithTimeoutHint(std::string text, int error, const char* hint) {
    if (error == ETIMEDOUT) {
        if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
        text += hint;
    }
    return text;
}

}  // namespace

bool GetWord(char* dest, const char* src, int index, int size) {
    if (dest != src && dest != nullptr && size > 0) dest[0] = '\0';
    if (src == nullptr || src[0] == '\0' || dest == nullptr || size <= 0) return false;
    std::size_t pos = 0;
    for (int number = 0;; ++number) {
        while (src[pos] == ' ') ++pos;
        const bool quoted = src[pos] == '"';
        if (quoted) ++pos;
        const char stop = quoted ? '"' : ' ';
        const std::size_t start = pos;
        while (src[pos] != '\0' && src[pos] != '\n' && src[pos] != stop) ++pos;
        if (number == index) {
            std::size_t length = pos - start;
            if (length > static_cast<std::size_t>(size - 1)) length = size - 1;
            std::memmove(dest, src + start, length);
            dest[length] = '\0';
            return true;
        }
        if (!quoted && src[pos] == '\n') return false;
        if (quoted && src[pos] != '\0') ++pos;
        if (src[pos] == '\0') return false;
    }
}

CServerConnection::CServerConnection(ISocketFactory& factory) : m_factory(factory) {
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
    m_iActual = 0;
    m_iUpdate = 0;
    m_bTransmitting = false;
    m_bBusy = false;
    ++m_uBatchSteps;
    // The replies still owed answer requests of the batch just ended; they must not be
    // taken for the answers to the requests that come next.
    m_iStaleReplies = m_iOwedReplies;
    if (m_bReplyCut) m_bCutReplyStale = true;
    ++m_uResets;
    // A proxy request still waiting for the password belonged to the batch just ended.
    m_passwordWait.m_bRequest = false;
    m_passwordWait.m_strCommand.clear();
}

bool CServerConnection::OpenConnection() {
    if (m_pMainDialog == nullptr) return false;
    CData& data = m_pMainDialog->Data();
    if (m_bLoggedIn || data.IsProxy()) return true;
    if (m_eSocket == ESocket::DirectConnecting || m_passwordWait.m_bLogin) return true;
    if (!m_pMainDialog->PasswordReady()) {
        // The attempt has begun as far as the user sees: the button cancels it.
        m_passwordWait.m_bLogin = true;
        m_pMainDialog->ConnectStarted();
        return true;
    }

    std::string user, password;
    data.GetServer(m_strHost, m_iPort, user, password, m_bViaProxy);
    const bool proxyAwaiting =
        m_eSocket == ESocket::ProxyConnecting || (m_eSocket == ESocket::Proxy && !m_bProxyAnswered);
    // One socket at a time: a connection left over from a refused login goes first.
    ReleaseSocket();
    if (proxyAwaiting) EndRequest();

    m_pSocket = m_factory.CreateSocket(*this);
    if (!m_pSocket) {
        m_pMainDialog->SetStatusText(0);
        ShowBox(kNoConnection + std::to_string(m_factory.LastError()) + "]", "Error",
                EMessageIcon::Error);
        return false;
    }
    m_eSocket = ESocket::DirectConnecting;
    m_iPortOffset = 0;
    m_strPending = "LOGIN " + CutAtNul(user) + " " + CutAtNul(password);
    m_strPending += '\0';
    m_pMainDialog->ConnectStarted();
    m_pSocket->Connect(m_strHost, m_iPort, kConnectTimeoutMs);
    return true;
}

void CServerConnection::HandleLoginReply(const std::string& text) {
    if (m_pMainDialog == nullptr) return;
    if (StartsWithKeyword(text.c_str(), "LOGIN OK")) {
        m_bLoggedIn = true;
        m_pMainDialog->SetStatusText(1);
        ShowBox("Mit Server verbunden", "Information", EMessageIcon::Information);
        // The box ran its own loop: the connection may have ended meanwhile.
        if (m_bLoggedIn && m_iActual != LinkCount()) SendCommand(kSubmitBatch, std::string());
    } else {
        ShowBox("Falsches Passwort", "Information", EMessageIcon::Error);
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
        m_passwordWait = CPasswordWait();
        SendMessage(std::move(command));
    }
}

void CServerConnection::OnClose(int) {
    const bool proxyAwaiting = m_eSocket == ESocket::ProxyConnecting ||
                               (m_eSocket == ESocket::Proxy && !m_bProxyAnswered) ||
                               m_passwordWait.m_bRequest;
    m_passwordWait = CPasswordWait();
    ReleaseSocket();
    if (m_pMainDialog == nullptr) return;
    // A proxy request cut off by the user can get no answer any more.
    if (proxyAwaiting) EndRequest();
    m_pMainDialog->SetStatusText(0);
    if (m_bLoggedIn) {
        m_bLoggedIn = false;
        ShowBox("Verbindung geschlossen", "Info", EMessageIcon::Information);
        ResetBatch(0);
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
        case kCommand:
            SendMessage(std::move(text));
            break;
        case kSubmitBatch:
            m_iActual = 0;
            m_bTransmitting = true;
            ++m_uBatchSteps;
            SubmitNextLink();
            break;
        case kStatusBatch:
            m_iUpdate = 0;
            m_bTransmitting = true;
            ++m_uBatchSteps;
            SendUpdate();
            break;
    }
}

void CServerConnection::SendMessage(std::string text) {
    text = CutAtNul(std::move(text));
    if (m_pMainDialog != nullptr && m_pMainDialog->Data().IsProxy() &&
        !m_pMainDialog->PasswordReady()) {
        // The envelope carries the password: the request waits with the gate shut.
        m_passwordWait.m_bRequest = true;
        m_passwordWait.m_strCommand = std::move(text);
        return;
    }
    if (BuildProxyEnvelope(text)) return;
    text += '\0';
    if (m_eSocket != ESocket::Direct || !m_pSocket || !m_pSocket->Send(text)) {
        // Nothing went out, so no reply will come: do not leave the gate shut.
        EndRequest();
        return;
    }
    ++m_iOwedReplies;
}

bool CServerConnection::BuildProxyEnvelope(std::string& text) {
    if (m_pMainDialog == nullptr || !m_pMainDialog->Data().IsProxy()) return false;
    std::string server, user, password;
    int port = 0;
    m_pMainDialog->Data().GetServer(server, port, user, password, m_bViaProxy);
    server = CutAtNul(std::move(server));
    user = CutAtNul(std::move(user));
    password = CutAtNul(std::move(password));
    const std::string command = CutAtNul(text);
    // A line break would end a header early and start a line of the sender's choosing.
    if (HasLineBreak(user) || HasLineBreak(password) || HasLineBreak(command)) {
        ShowBox(kLineBreakInEnvelope, "Error", EMessageIcon::Error);
        EndRequest();
        return true;
    }
    const std::string hostPort = server + ":" + std::to_string(port);
    std::string envelope;
    envelope.reserve(160 + hostPort.size() * 2 + user.size() + password.size() + command.size());
    envelope += "HEAD http://" + hostPort + " HTTP/1.1\r\n";
    envelope += "User-Agent: Kavex Client\r\n";
    envelope += "Host: " + hostPort + "\r\n";
    envelope += "Connection: Keep-Alive\r\n";
    envelope += "Kavex USER: " + user + "\r\n";
    envelope += "Kavex PASS: " + password + "\r\n";
    envelope += "Kavex CMD: " + command + "\r\n\r\n\x12";
    text = envelope;
    SendThroughProxy(std::move(envelope));
    return true;
}

void CServerConnection::SendThroughProxy(std::string envelope) {
    if (m_pMainDialog == nullptr) return;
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

    m_pSocket = m_factory.CreateSocket(*this);
    if (!m_pSocket) {
        ShowBox(kNoProxy + std::to_string(m_factory.LastError()) + "]", "Error",
                EMessageIcon::Error);
        EndRequest();
        return;
    }
    m_eSocket = ESocket::ProxyConnecting;
    m_bProxyAnswered = false;
    // The connection carries this one request, so it owes exactly one reply.
    m_iOwedReplies = 1;
    m_strPending = std::move(envelope);
    m_strPending += '\0';
    m_pSocket->Connect(proxyHost, proxyPort, kConnectTimeoutMs);
}

void CServerConnection::SubmitNextLink() {
    if ((!m_bLoggedIn && !m_bViaProxy) || m_pMainDialog == nullptr) return;
    CLinkArray& links = m_pMainDialog->Links();
    while (m_iActual >= 0 && m_iActual < static_cast<int>(links.size())) {
        const CLink& link = *links[m_iActual];
        std::string url, dir;
        int tries = 0, downloads = 0, priority = 0, reget = 0;
        link.GetURL(url);
        if (link.GetOptions(dir, tries, downloads, priority, reget)) {
            std::string text;
            if (reget == 1) {
                text = "REGET " + std::to_string(link.GetID());
            } else {
                const long long options = static_cast<long long>(downloads) * 100 + priority;
                text = "GET \"" + EncodeQuoted(url) + "\" " + std::to_string(tries) + " " +
                       std::to_string(options) + " \"" + EncodeQuoted(dir) + "\"";
            }
            // Set before sending: a request refused on the spot ends the batch again.
            m_bBusy = true;
            SendMessage(std::move(text));
            return;
        }
        ++m_iActual;
    }
    m_bTransmitting = false;
    m_bBusy = false;
}

void CServerConnection::SendUpdate() {
    if (m_pMainDialog == nullptr) return;
    CLinkArray& links = m_pMainDialog->Links();
    while (m_iUpdate >= 0 && m_iUpdate < m_iActual && m_iUpdate < static_cast<int>(links.size())) {
        std::string fileName, status, error;
        int id = 0, size = 0;
        links[m_iUpdate]->GetInfo(fileName, id, size, status, error);
        if (status != "finished") {
            SendMessage("STATUS " + std::to_string(id));
            return;
        }
        ++m_iUpdate;
    }
    m_bBusy = false;
    m_bTransmitting = false;
}

void CServerConnection::DumpMode(int) {
    const std::string text = "Mode: \r\nm_bBusy: " + std::to_string(m_bBusy ? 1 : 0) +
                             " - m_bTransmitting: " + std::to_string(m_bTransmitting ? 1 : 0) +
                             " - m_iActual: " + std::to_string(m_iActual) +
                             " - m_iUpdate: " + std::to_string(m_iUpdate);
    ShowBox(text, "INFO", EMessageIcon::Information);
}

int CServerConnection::FindLinkByID(int id) const {
    if (m_pMainDialog == nullptr) return -1;
    const CLinkArray& links = m_pMainDialog->Links();
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (links[i]->HasID(id)) return static_cast<int>(i);
    }
    return -1;
}

void CServerConnection::OnReceive(const char* data, std::size_t size) {
    if (data == nullptr || size == 0) return;
    if (m_eSocket != ESocket::Direct && m_eSocket != ESocket::Proxy) return;
    // A proxy connection carries one answer; what follows it is not a reply.
    if (m_eSocket == ESocket::Proxy && m_bProxyAnswered) return;
    m_strBuffer.append(data, size);
    // From inside a modal box of an earlier reply: the loop below takes these bytes next.
    if (m_bInReceive) return;
    ProcessBuffer();
}

void CServerConnection::ProcessBuffer() {
    m_bInReceive = true;
    unsigned generation = 0;
    do {
        generation = m_uGeneration;
        while (generation == m_uGeneration &&
               (m_eSocket == ESocket::Direct || m_eSocket == ESocket::Proxy)) {
            const bool proxy = m_eSocket == ESocket::Proxy;
            if (proxy && m_bProxyAnswered) {
                ClearBuffer();
                break;
            }
            // Bytes before m_nScanned hold no terminator: a reply trickling in byte by byte
            // is searched once, not once per byte.
            const std::size_t from = std::max(m_nStart, m_nScanned);
            std::size_t end = m_strBuffer.find('\0', from);
            std::size_t skip = end == std::string::npos ? 0 : 1;
            if (proxy) {
                // The proxy's response is complete at the empty line that ends its headers.
                const std::size_t back = from >= m_nStart + 3 ? from - 3 : m_nStart;
                const std::size_t blank = m_strBuffer.find("\r\n\r\n", back);
                if (blank != std::string::npos && (end == std::string::npos || blank + 2 < end)) {
                    end = blank + 2;
                    skip = 2;
                }
            }
            if (end == std::string::npos) {
                m_nScanned = m_strBuffer.size();
                if (m_strBuffer.size() - m_nStart < kMaxReplySize) break;
                end = m_nStart + kMaxReplySize;
                skip = 0;
            }
            std::string reply = m_strBuffer.substr(m_nStart, end - m_nStart);
            m_nStart = end + skip;
            // The login's reply owes nothing: only requests after the login are counted.
            const bool stale = (proxy || m_bLoggedIn) && TakeOwedReply(m_bReplyCut);
            m_bReplyCut = skip == 0;
            m_bCutReplyStale = stale;
            if (proxy) {
                m_bProxyAnswered = true;
                ClearBuffer();
            }
            HandleReply(std::move(reply), proxy, stale);
        }
        // Drop what has been handled, once per read rather than once per reply.
        if (m_nStart > 0) {
            m_strBuffer.erase(0, m_nStart);
            m_nScanned = m_nScanned > m_nStart ? m_nScanned - m_nStart : 0;
            m_nStart = 0;
        }
        // A new connection made while a reply was handled may have queued bytes already.
    } while (generation != m_uGeneration && !m_strBuffer.empty() &&
             (m_eSocket == ESocket::Direct || m_eSocket == ESocket::Proxy));
    m_bInReceive = false;
}

void CServerConnection::ClearBuffer() {
    m_strBuffer.clear();
    m_nStart = 0;
    m_nScanned = 0;
}

std::string CServerConnection::WordAt(const char* reply, int index) {
    GetWord(m_szWord, reply, index, sizeof(m_szWord));
    return std::string(m_szWord);
}

bool CServerConnection::TakeOwedReply(bool continuation) {
    if (continuation) return m_bCutReplyStale;
    // Nothing owed: a reply the server sent unasked, handled as it always was.
    if (m_iOwedReplies <= 0) return false;
    --m_iOwedReplies;
    if (m_iStaleReplies <= 0) return false;
    --m_iStaleReplies;
    return true;
}

void CServerConnection::HandleReply(std::string text, bool fromProxy, bool stale) {
    if (m_pMainDialog == nullptr) return;
    if (!fromProxy && !m_bLoggedIn) {
        m_bBusy = false;
        HandleLoginReply(text);
        return;
    }
    // A stale reply's request is gone; the gate, if shut, is held by a newer one.
    if (!stale) m_bBusy = false;
    const unsigned generation = m_uGeneration;
    if (fromProxy) {
        const unsigned resets = m_uResets;
        text = UnwrapProxyAnswer(text);
        ShowBox(text, "INFO", EMessageIcon::Information);
        // The box ran its own loop: a list reset there leaves this answer to no request,
        // and a new batch may already have sent its first one.
        if (resets != m_uResets) stale = true;
    }
    m_pMainDialog->AppendIncoming(text);

    const bool inBatch = m_bTransmitting;
    const unsigned steps = m_uBatchSteps;
    const char* reply = text.c_str();
    // The server's goodbye ends the connection that carried it, stale or not, but never a
    // newer one that replaced it meanwhile.
    if (StartsWithKeyword(reply, "BYE") && (!stale || generation == m_uGeneration)) OnClose(10);
    if (StartsWithKeyword(reply, "VAR")) {
        ShowBox("Downloads: " + WordAt(reply, 1) + "\nQueued: " + WordAt(reply, 2) +
                    "\nFinished: " + WordAt(reply, 3) + "\nUsers online: " + WordAt(reply, 4),
                "Var", EMessageIcon::Information);
    }
    if (StartsWithKeyword(reply, "USERS")) {
        std::string users;
        for (int n = 1; GetWord(m_szWord, reply, n, sizeof(m_szWord)); ++n) {
            users += m_szWord;
            users += '\n';
        }
        ShowBox(users, "Users", EMessageIcon::Information);
    }
    if (StartsWithKeyword(reply, "VER")) {
        ShowBox("Kavex-Server Version: " + WordAt(reply, 2), "Version", EMessageIcon::Information);
    }
    if (stale) return;
    if (StartsWithKeyword(reply, "GET") && m_bTransmitting) GetReplyStep(reply, false);
    if (StartsWithKeyword(reply, "STATUS")) StatusReplyStep(reply);
    if (StartsWithKeyword(reply, "REGET") && m_bTransmitting) GetReplyStep(reply, true);

    // A batch request answered by anything that moved no step would leave the gate shut for
    // good: the batch ends here, after the reply was echoed.
    if (inBatch && m_bTransmitting && steps == m_uBatchSteps) {
        m_bTransmitting = false;
        m_bBusy = false;
    }
}

void CServerConnection::GetReplyStep(const char* reply, bool reget) {
    CLinkArray& links = m_pMainDialog->Links();
    if (m_iActual < 0 || m_iActual >= static_cast<int>(links.size())) return;
    CLink& link = *links[m_iActual];
    const int id = ReadNumber(WordAt(reply, 1));
    link.SetReget(0);
    if (reget) {
        ApplyReport(link, id, 0, "reget", "no error");
    } else {
        std::string status = WordAt(reply, 2);
        ApplyReport(link, id, 0, std::move(status), WordAt(reply, 3));
    }
    ++m_iActual;
    ++m_uBatchSteps;
    SubmitNextLink();
}

void CServerConnection::StatusReplyStep(const char* reply) {
    CLinkArray& links = m_pMainDialog->Links();
    const int id = ReadNumber(WordAt(reply, 1));
    const int size = ReadNumber(WordAt(reply, 4));
    std::string status = WordAt(reply, 5);
    std::string error = WordAt(reply, 6);
    if (m_bTransmitting) {
        if (m_iUpdate < 0 || m_iUpdate >= static_cast<int>(links.size())) return;
        ApplyReport(*links[m_iUpdate], id, size, std::move(status), std::move(error));
        ++m_iUpdate;
        ++m_uBatchSteps;
        SendUpdate();
        return;
    }
    const int index = FindLinkByID(id);
    if (index < 0) return;
    ApplyReport(*links[index], id, size, std::move(status), std::move(error));
}

void CServerConnection::ApplyReport(CLink& link, int id, int size, std::string status,
                                    std::string error) {
    const bool wasFinished = link.m_strStatus == "finished";
    link.SetState(id, size, std::move(status), std::move(error));
    m_pMainDialog->UpdateListEntry(link);
    if (!wasFinished && link.m_strStatus == "finished") {
        m_pMainDialog->LinkFinished(link);
    }
}

void CServerConnection::OnSocketConnected() {
    if (m_eSocket == ESocket::DirectConnecting) {
        m_eSocket = ESocket::Direct;
        m_iPortOffset = 0;
        m_pSocket->Send(m_strPending);
        m_strPending.clear();
    } else if (m_eSocket == ESocket::ProxyConnecting) {
        m_eSocket = ESocket::Proxy;
        const bool sent = m_pSocket->Send(m_strPending);
        m_strPending.clear();
        if (!sent) {
            ReleaseSocket();
            ShowBox(std::string(kNoProxy) + "0]", "Error", EMessageIcon::Error);
            EndRequest();
        }
    }
}

void CServerConnection::OnSocketConnectFailed(int error) {
    if (m_eSocket == ESocket::DirectConnecting) {
        if (++m_iPortOffset < kPortCount) {
            m_pSocket->Connect(m_strHost, m_iPort + m_iPortOffset, kConnectTimeoutMs);
            return;
        }
        ReleaseSocket();
        if (m_pMainDialog == nullptr) return;
        m_pMainDialog->SetStatusText(0);
        ShowBox(
            WithTimeoutHint(kNoConnection + std::to_string(error) + "]\r\n", error, kServerTimeout),
            "Error", EMessageIcon::Error);
    } else if (m_eSocket == ESocket::ProxyConnecting) {
        ReleaseSocket();
        ShowBox(WithTimeoutHint(kNoProxy + std::to_string(error) + "]", error, kProxyTimeout),
                "Error", EMessageIcon::Error);
        EndRequest();
    }
}

void CServerConnection::OnSocketData(const char* data, std::size_t size) {
    OnReceive(data, size);
}

void CServerConnection::OnSocketClosed(int error) {
    if (m_eSocket != ESocket::Proxy && m_eSocket != ESocket::ProxyConnecting) {
        OnClose(error);
        return;
    }
    // The proxy ends its response by closing: what it sent so far is the answer.
    std::string rest = m_strBuffer.substr(std::min(m_nStart, m_strBuffer.size()));
    const bool answered = m_bProxyAnswered;
    // Settled before the release forgets what the connection owed.
    const bool stale = !answered && !rest.empty() && TakeOwedReply(m_bReplyCut);
    ReleaseSocket();
    if (m_pMainDialog == nullptr) return;
    m_pMainDialog->SetStatusText(0);
    if (answered) return;
    if (rest.empty()) {
        ShowBox(kProxyNoAnswer, "Error", EMessageIcon::Error);
        EndRequest();
        return;
    }
    if (m_bInReceive) {
        HandleReply(std::move(rest), true, stale);
        return;
    }
    m_bInReceive = true;
    HandleReply(std::move(rest), true, stale);
    m_bInReceive = false;
    if (!m_strBuffer.empty()) ProcessBuffer();
}

void CServerConnection::ReleaseSocket() {
    if (m_pSocket) {
        m_pSocket->Close();
        m_pSocket.reset();
    }
    m_eSocket = ESocket::None;
    ClearBuffer();
    m_strPending.clear();
    m_bProxyAnswered = false;
    m_iPortOffset = 0;
    // A closed connection delivers none of the replies it owed.
    m_iOwedReplies = 0;
    m_iStaleReplies = 0;
    m_bReplyCut = false;
    m_bCutReplyStale = false;
    ++m_uGeneration;
}

void CServerConnection::EndRequest() {
    m_bBusy = false;
    m_bTransmitting = false;
}

void CServerConnection::ShowBox(const std::string& text, const std::string& title,
                                EMessageIcon icon) {
    if (m_pMainDialog != nullptr) m_pMainDialog->MessageBox(text, title, icon);
}

int CServerConnection::LinkCount() const {
    return m_pMainDialog == nullptr ? 0 : static_cast<int>(m_pMainDialog->Links().size());
}
