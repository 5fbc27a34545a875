// The poll loop of kavex-sim.
#include "sim/SimServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "sim/ProxyRequest.h"
#include "sim/Words.h"

namespace {

// A peer that sends but never reads is dropped once this much waits for it.
constexpr size_t kMaxPendingOut = 4 * 1024 * 1024;
// Above this much pending output no more commands are read from that peer.
constexpr size_t kReadPauseOut = 64 * 1024;
// How long a closing connection may still send before it is cut.
constexpr int64_t kLingerMs = 2000;

// The steady clock keeps due times and linger deadlines right when the system's wall clock is
// changed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Tries IPv4, then IPv6, and accepts numeric forms only, so a host name such as "localhost" gives
// false and no lookup can block.
bool MakeAddress(const std::string& host, int port, sockaddr_storage& addr, socklen_t& len) {
    std::memset(&addr, 0, sizeof addr);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
    if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in);
        return true;
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
    if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(port));
        len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

// Gives "?" when the peer is already gone. IPv6 hosts get no brackets here, so ::1 on port 5000
// reads "::1:5000"; the text is only for the log.
std::string PeerName(int fd) {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "?";
    char host[INET6_ADDRSTRLEN] = "?";
    int port = 0;
    if (addr.ss_family == AF_INET) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
        inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        port = ntohs(v4->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
        inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

}  // namespace

// The parameter has been moved from, so the later members read m_options instead. Members are
// initialised in the order of their declaration, so m_options must stay declared before m_jobs and
// m_handler.
CSimServer::CSimServer(CSimOptions options)
    : m_options(std::move(options)),
      m_jobs(m_options.m_iDurationMs, m_options.m_llSize, m_options.m_strFailPattern,
             m_options.m_strFailText),
      m_handler(m_options, m_jobs, *this),
      m_llStartMs(NowMs()) {}

CSimServer::~CSimServer() {
    for (auto& c : m_conns) {
        // The TLS session works on the descriptor, so it is freed before the descriptor is closed.
        CSimTls::Free(c->ssl);
        close(c->fd);
    }
    if (m_iServerFd >= 0) close(m_iServerFd);
    if (m_iProxyFd >= 0) close(m_iProxyFd);
}

// Returns a listening descriptor, or -1 with the reason in error. Port 0 lets the kernel choose,
// and boundPort receives the port really in use. The socket must be non-blocking, because Accept
// calls accept4 until it fails.
int CSimServer::MakeListener(int port, int& boundPort, std::string& error) const {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (!MakeAddress(m_options.m_strListen, port, addr, len)) {
        error = "not a numeric address: " + m_options.m_strListen;
        return -1;
    }
    const int fd = socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("cannot create a socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    // Lets a restarted sim bind its port while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 128) != 0) {
        // The message is built before close, which could overwrite errno.
        error = "cannot listen on " + m_options.m_strListen + ":" + std::to_string(port) + ": " +
                std::strerror(errno);
        close(fd);
        return -1;
    }
    sockaddr_storage bound{};
    socklen_t boundLen = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
    boundPort = bound.ss_family == AF_INET
                    ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                    : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    return fd;
}

// With --walk K and a free port: find a port whose K ports below are free as well, so a
// client aimed K ports lower meets K refusals before it gets through.
bool CSimServer::ListenWalk(std::string& error) {
    const int k = m_options.m_iWalk;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int port = 0;
        // This listener stays open while the ports below it are probed. For k = 3 and port 40000,
        // the probes bind 39997, 39998 and 39999 and close again.
        const int fd = MakeListener(0, port, error);
        if (fd < 0) return false;
        // Keeps the whole range out of the privileged ports below 1024, where a bind can fail for
        // lack of rights.
        bool lowerFree = port - k >= 1024;
        for (int p = port - k; lowerFree && p < port; ++p) {
            int unused = 0;
            std::string ignored;
            const int probe = MakeListener(p, unused, ignored);
            if (probe < 0)
                lowerFree = false;
            else
                close(probe);
        }
        if (lowerFree) {
            m_iServerFd = fd;
            m_iServerPort = port;
            return true;
        }
        // One busy port below rules this candidate out, and the next attempt asks the kernel for
        // another.
        close(fd);
    }
    error = "found no free port with free ports below it";
    return false;
}

// Loads the certificate before opening a port, so a bad one fails early. If the proxy port fails,
// the server listener stays open until the destructor closes it.
bool CSimServer::Listen(std::string& error) {
    if (m_options.Tls() && !m_tls.Load(m_options.m_strTlsCert, m_options.m_strTlsKey, error))
        return false;
    if (m_options.m_iPort == 0 && m_options.m_iWalk > 0) {
        if (!ListenWalk(error)) return false;
    } else {
        // A fixed port is moved up by the walk without probing: port 5560 with walk 3 listens on
        // 5563.
        m_iServerFd = MakeListener(m_options.m_iPort + m_options.m_iWalk, m_iServerPort, error);
        if (m_iServerFd < 0) return false;
    }
    if (m_options.m_iProxyPort >= 0) {
        m_iProxyFd = MakeListener(m_options.m_iProxyPort, m_iProxyPort, error);
        if (m_iProxyFd < 0) return false;
    }
    return true;
}

// CSimProcess::ParseFirstLine reads this exact form, for example "kavex-sim: server [::1]:5560
// proxy off", so the two must change together. It needs the ports that Listen stored.
std::string CSimServer::ListenLine() const {
    std::string host = m_options.m_strListen;
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    std::string line = "kavex-sim: server " + host + ":" + std::to_string(m_iServerPort);
    if (m_iProxyFd >= 0)
        line += " proxy " + host + ":" + std::to_string(m_iProxyPort);
    else
        line += " proxy off";
    return line;
}

// Lists each name once, at its earliest login among the open connections: logins ann, bob, ann
// give ann, bob. Names are compared as exact strings.
std::vector<std::string> CSimServer::OnlineUsers() const {
    std::vector<const Connection*> logged;
    for (const auto& c : m_conns)
        if (c->session.bLoggedIn) logged.push_back(c.get());
    std::sort(logged.begin(), logged.end(), [](const Connection* a, const Connection* b) {
        return a->llLoginSeq < b->llLoginSeq;
    });
    std::vector<std::string> names;
    for (const Connection* c : logged)
        if (std::find(names.begin(), names.end(), c->session.strUser) == names.end())
            names.push_back(c->session.strUser);
    return names;
}

void CSimServer::Log(const Connection& c, const std::string& text) const {
    if (!m_options.m_bVerbose) return;
    // The line is built whole and flushed at once, so a reader of the stderr file sees it while
    // the sim is still running.
    const std::string line = std::string("kavex-sim: ") + (c.bProxy ? "proxy " : "server ") +
                             c.strPeer + (c.ssl != nullptr ? " (TLS)" : "") + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// Takes connections until accept4 fails, so a burst is handled in one round of Run.
void CSimServer::Accept(int listenFd, bool proxy, int64_t nowMs) {
    for (;;) {
        const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // EAGAIN, or a peer gone before we took it
        if (m_conns.size() >= static_cast<size_t>(m_options.m_iMaxClients)) {
            // Over the limit, the connection is taken and closed. Left in the backlog, it would
            // keep the listener readable and poll would return at once each round.
            close(fd);
            continue;
        }
        const int one = 1;
        // Without Nagle's delay, small pieces leave when they are due and are not merged while an
        // acknowledgement is awaited.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto c = std::make_unique<Connection>();
        // TLS covers the server port only; connections on the proxy port stay plain.
        if (!proxy && m_tls.On()) {
            c->ssl = m_tls.NewSession(fd);
            if (c->ssl == nullptr) {
                close(fd);
                continue;
            }
        }
        c->fd = fd;
        c->bProxy = proxy;
        c->strPeer = PeerName(fd);
        c->session.bProxy = proxy;
        // The starting point for QueueBytes, which never sets a due time earlier than this.
        c->llLastDueMs = nowMs;
        m_conns.push_back(std::move(c));
    }
}

std::string CSimServer::HttpResponse(int status, const std::string& answer) {
    // A status not named here gets the last text, so a new status needs its own case.
    const char* reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                         : status == 403 ? "Forbidden"
                         : status == 405 ? "Method Not Allowed"
                                         : "Request Header Fields Too Large";
    // The answer travels in a header line and the body is empty. It carries no terminating NUL,
    // unlike a direct reply.
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nKavex Answer: " + answer +
           "\r\nServer: Kavex-Server 2.0 (kavex-sim)\r\nContent-Length: 0\r\n"
           "Connection: close\r\n\r\n";
}

// Splits bytes into chunks with a due time each, which Flush sends. With 10 bytes, pieces of 4, 20
// ms between them and no other delay, a call at 1000 queues 4, 4 and 2 bytes for 1000, 1020 and
// 1040. A reply queued at 1010 then starts at 1040.
void CSimServer::QueueBytes(Connection& c, const std::string& bytes, int64_t nowMs) {
    // Replies leave in order: a delayed one holds back those queued after it.
    int64_t due = std::max(nowMs + m_options.m_iDelayMs, c.llLastDueMs);
    const size_t piece =
        m_options.m_iPieceSize > 0 ? static_cast<size_t>(m_options.m_iPieceSize) : bytes.size();
    // Empty input gives a piece size of 0, but the loop body is then never entered, so pos cannot
    // get stuck.
    for (size_t pos = 0; pos < bytes.size(); pos += piece) {
        if (pos > 0) due += m_options.m_iPieceDelayMs;
        c.out.push_back({bytes.substr(pos, piece), due});
        c.uOutBytes += std::min(piece, bytes.size() - pos);
    }
    c.llLastDueMs = due;
}

// Applies the fault switches to a finished reply. False means the command was silenced and nothing
// was queued; HandleProxy needs this to keep the connection open. By now the command has been
// carried out, so silence and garbage change only what the client sees.
bool CSimServer::QueueReply(Connection& c, const std::string& command, const std::string& text,
                            int64_t nowMs) {
    const std::string word = CCommandHandler::CommandWord(command);
    // ForLog runs before Printable, and only its result reaches the log, not the raw command.
    const std::string shown = kavexsim::Printable(CCommandHandler::ForLog(command));
    if (m_options.SilentFor(word)) {
        Log(c, shown + " -> (no answer)");
        return false;
    }
    const bool garbage = m_options.GarbageFor(word);
    const std::string reply = garbage ? CCommandHandler::Garbage() : text;
    Log(c, shown + " -> " + (garbage ? std::string("(garbage)") : kavexsim::Printable(reply)));
    // Proxied replies return here, so the double reply and the reply count below apply to direct
    // connections only.
    if (c.bProxy) {
        QueueBytes(c, HttpResponse(200, reply), nowMs);
        return true;
    }

    std::string bytes = reply;
    // The NUL ends a reply on the direct connection. With two in one, "OK" goes out as "OK", NUL,
    // "OK", NUL in a single queued block, which counts as one reply.
    bytes += '\0';
    if (m_options.m_bTwoInOne) {
        bytes += m_options.m_strSecondReply.empty() ? reply : m_options.m_strSecondReply;
        bytes += '\0';
    }
    QueueBytes(c, bytes, nowMs);
    ++c.iReplies;
    if (m_options.m_iCloseAfter > 0 && c.iReplies >= m_options.m_iCloseAfter)
        c.bCloseAfterOutput = true;
    return true;
}

void CSimServer::HandleDirect(Connection& c, const std::string& command, int64_t nowMs) {
    const bool wasLoggedIn = c.session.bLoggedIn;
    const CSimReply reply = m_handler.Handle(command, c.session, nowMs);
    // Only the change to logged in takes a new number, so a repeated login on the same connection
    // keeps its place in OnlineUsers.
    if (c.session.bLoggedIn && !wasLoggedIn) c.llLoginSeq = ++m_llLoginCounter;
    QueueReply(c, command, reply.strText, nowMs);
    if (reply.bClose) {
        // Set after the reply is queued. Flush closes only once the queue is empty, so the client
        // still gets its answer.
        c.bCloseAfterOutput = true;
        c.session.bLoggedIn = false;  // a user who said BYE is no longer online
    }
}

// Called after each read with everything received so far, and parses it from the start each time
// until the request is complete. Then come the checks in order: form, login, command. Each refusal
// queues its own HTTP status, and a request that passes them runs through the same handler as a
// direct one.
void CSimServer::HandleProxy(Connection& c, int64_t nowMs) {
    const CProxyRequest request = CProxyRequest::Parse(c.strIn);
    if (request.eStatus == CProxyRequest::EStatus::Incomplete) return;
    c.strIn.clear();
    // One request per connection, as the client uses it: no more is read from this peer,
    // and it is closed once the answer is out (a silenced command keeps it open, unanswered).
    c.bCloseAfterOutput = true;
    if (request.eStatus == CProxyRequest::EStatus::Bad) {
        const std::string answer = "ERROR " + kavexsim::Quote(request.strError);
        Log(c, "refused: " + answer);
        QueueBytes(c, HttpResponse(request.iHttpStatus, answer), nowMs);
        return;
    }
    if (!m_handler.CheckLogin(request.strUser, request.strPassword)) {
        const std::string answer = "ERROR " + kavexsim::Quote("wrong user or password");
        Log(c, "user " + kavexsim::Printable(request.strUser) + " refused: " + answer);
        QueueBytes(c, HttpResponse(403, answer), nowMs);
        return;
    }
    if (!request.bHasCommand || request.strCommand.empty()) {
        const std::string answer = "ERROR " + kavexsim::Quote("no command in the request");
        Log(c, "refused: " + answer);
        QueueBytes(c, HttpResponse(400, answer), nowMs);
        return;
    }
    // There is no separate login step here, so the request itself logs the user in, before Handle
    // sees the session.
    c.session.bLoggedIn = true;
    c.session.strUser = request.strUser;
    c.llLoginSeq = ++m_llLoginCounter;
    const CSimReply reply = m_handler.Handle(request.strCommand, c.session, nowMs);
    // Without this flag, Flush would find an empty queue with closing requested and shut the
    // connection at once.
    if (!QueueReply(c, request.strCommand, reply.strText, nowMs)) c.bHoldOpen = true;
}

// Moves the handshake on by one step. False drops the connection; true with bTlsReady still unset
// means the socket must become ready again before the next try.
bool CSimServer::Handshake(Connection& c) {
    if (!c.bTlsChecked) {
        // A client that speaks no TLS is told apart before OpenSSL reads its bytes (which,
        // from a client set to plain, are its LOGIN: they are never shown).
        unsigned char first = 0;
        // MSG_PEEK leaves the byte in the socket, so the handshake still finds its input complete.
        const ssize_t n = recv(c.fd, &first, 1, MSG_PEEK);
        if (n == 0) return false;
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.bTlsChecked = true;
        if (first != 0x16) {
            Log(c, "TLS handshake failed: the client sent no TLS (its bytes are not shown)");
            return false;
        }
    }
    std::string reason;
    switch (CSimTls::Accept(c.ssl, reason)) {
        case CSimTls::EStep::Done:
            c.bTlsReady = true;
            Log(c, "TLS session " + CSimTls::Describe(c.ssl));
            return true;
        case CSimTls::EStep::WantRead:
            return true;
        case CSimTls::EStep::WantWrite:
            // Run then polls for POLLOUT too and calls ReadFrom when the socket is writable, which
            // brings control back here.
            c.bTlsWantWrite = true;
            return true;
        default:
            Log(c, "TLS handshake failed: " + reason);
            return false;
    }
}

// Keeps the contract of recv for both kinds of connection: a count, 0 at the end of the stream, or
// -1 with errno. TLS steps that must wait become EAGAIN, so ReadFrom needs no TLS cases.
ssize_t CSimServer::Receive(Connection& c, char* buffer, size_t size) {
    if (c.ssl == nullptr) return recv(c.fd, buffer, size, 0);
    int moved = 0;
    switch (CSimTls::Read(c.ssl, buffer, static_cast<int>(size), moved)) {
        case CSimTls::EStep::Done:
            return moved;
        case CSimTls::EStep::Eof:
            return 0;
        case CSimTls::EStep::WantWrite:
            // A TLS read may need to write first. The flag makes Run retry the read on POLLOUT;
            // ReadFrom clears it before each try.
            c.bTlsWantWrite = true;
            errno = EAGAIN;
            return -1;
        case CSimTls::EStep::WantRead:
            errno = EAGAIN;
            return -1;
        default:
            // An errno outside the ones ReadFrom tolerates, so the connection is dropped.
            errno = EPROTO;
            return -1;
    }
}

ssize_t CSimServer::Transmit(Connection& c, const char* data, size_t size) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would otherwise end
    // the whole sim.
    if (c.ssl == nullptr) return send(c.fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    int moved = 0;
    // The cap of 1 MiB keeps the size within an int. Flush sends the remainder from its offset.
    switch (CSimTls::Write(c.ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)), moved)) {
        case CSimTls::EStep::Done:
            return moved;
        case CSimTls::EStep::WantWrite:
            errno = EAGAIN;
            return -1;
        case CSimTls::EStep::WantRead:
            errno = EAGAIN;
            return -1;
        default:
            errno = EPIPE;
            return -1;
    }
}

// Input that the TLS layer has already taken from the socket no longer makes poll report it
// readable. This finds such input, under the same read pause that Run applies to POLLIN.
bool CSimServer::TlsPending(const Connection& c) {
    return c.ssl != nullptr && c.bTlsReady && !c.bPeerClosed && c.uOutBytes <= kReadPauseOut &&
           CSimTls::Pending(c.ssl);
}

// Reads until the socket is empty, the peer ends or too much output waits, and runs each complete
// command as it appears. False means drop the connection now.
bool CSimServer::ReadFrom(Connection& c, int64_t nowMs) {
    c.bTlsWantWrite = false;
    if (c.ssl != nullptr && !c.bTlsReady) {
        if (!Handshake(c)) return false;
        if (!c.bTlsReady) return true;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = Receive(c, buffer, sizeof buffer);
        if (n == 0) {
            // The end of the peer's stream: after the lingering close we are done; else it
            // may still read, so what it asked for goes out before we close.
            if (c.bLingering) return false;
            c.bPeerClosed = true;
            c.bCloseAfterOutput = true;
            c.session.bLoggedIn = false;
            return true;
        }
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        // The bytes are still read and thrown away, since unread input at close can make the
        // kernel send a reset.
        if (c.bLingering || c.bCloseAfterOutput) continue;  // no more commands taken

        if (c.bProxy) {
            c.strIn.append(buffer, static_cast<size_t>(n));
            HandleProxy(c, nowMs);
            continue;
        }
        size_t pos = 0;
        const size_t size = static_cast<size_t>(n);
        // Stops at a command that ends the connection: anything the peer sent behind a BYE is
        // ignored.
        while (pos < size && !c.bCloseAfterOutput) {
            // Commands end with NUL and may be split or joined by the network: reading "A", NUL,
            // "B" runs A and keeps B in strIn until its NUL arrives.
            const char* nul = static_cast<const char*>(std::memchr(buffer + pos, '\0', size - pos));
            const size_t end = nul ? static_cast<size_t>(nul - buffer) : size;
            if (c.bDiscarding) {
                // The NUL ends the overlong command, and normal reading starts again with the byte
                // after it.
                if (nul) c.bDiscarding = false;
            } else {
                // Cannot wrap below zero, because strIn is emptied in this same round whenever it
                // reaches the limit.
                const size_t room = kMaxCommandBytes - c.strIn.size();
                const size_t take = std::min(end - pos, room);
                c.strIn.append(buffer + pos, take);
                if (nul && take == end - pos) {
                    const std::string command = std::move(c.strIn);
                    // A moved-from string has unspecified content, so it is cleared before the
                    // next command is collected.
                    c.strIn.clear();
                    HandleDirect(c, command, nowMs);
                } else if (c.strIn.size() >= kMaxCommandBytes) {
                    // No command is this long: answer once, then drop the rest of it.
                    Log(c, "command longer than 64 KiB dropped");
                    c.strIn.clear();
                    // If the NUL is already in this buffer, pos skips past it below and there is
                    // nothing left to discard.
                    c.bDiscarding = !nul;
                    QueueReply(c, "", "ERROR " + kavexsim::Quote("command too long"), nowMs);
                }
            }
            pos = nul ? end + 1 : size;
        }
        if (c.uOutBytes > kReadPauseOut) return true;  // read on once the peer has caught up
    }
}

// Sends the chunks that are due, then decides whether the connection goes on. If 60 of 100 bytes
// are taken, uOutOffset becomes 60 and the next call continues there. False means drop it.
bool CSimServer::Flush(Connection& c, int64_t nowMs) {
    while (!c.out.empty() && c.out.front().llDueMs <= nowMs) {
        Chunk& chunk = c.out.front();
        const ssize_t n =
            Transmit(c, chunk.strBytes.data() + c.uOutOffset, chunk.strBytes.size() - c.uOutOffset);
        // A full socket keeps the chunk and its offset, so the same bytes are offered again later.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        c.uOutOffset += static_cast<size_t>(n);
        c.uOutBytes -= static_cast<size_t>(n);
        if (c.uOutOffset == chunk.strBytes.size()) {
            c.out.pop_front();
            c.uOutOffset = 0;
            // Pieces must arrive in separate reads: a later piece waits for its own time,
            // and the next loop round sends it.
            if (m_options.m_iPieceSize > 0) break;
        }
    }
    // Tested after sending, so it counts what is still queued, delayed chunks included.
    if (c.uOutBytes > kMaxPendingOut) return false;
    // Both sides are finished, so there is nothing to linger for. This also ends a connection held
    // open by a silenced proxy command once its peer closes.
    if (c.out.empty() && c.bCloseAfterOutput && c.bPeerClosed) return false;
    if (c.out.empty() && c.bCloseAfterOutput && !c.bLingering && !c.bHoldOpen) {
        // Shut our side and read what the peer still sends (the proxy envelope's last bytes),
        // so the close is a clean end of stream and not a reset that could eat our reply.
        if (c.ssl != nullptr) CSimTls::Shutdown(c.ssl);
        shutdown(c.fd, SHUT_WR);
        c.bLingering = true;
        c.llLingerUntilMs = nowMs + kLingerMs;
    }
    return true;
}

// Runs until stopFd becomes ready or poll fails. Each round builds the poll set anew, serves the
// existing connections, removes the finished ones and only then accepts. Output still queued when
// it stops is not sent.
void CSimServer::Run(int stopFd) {
    std::vector<pollfd> fds;
    for (;;) {
        int64_t now = NowMs();
        int timeout = -1;
        fds.clear();
        fds.push_back({stopFd, POLLIN, 0});
        fds.push_back({m_iServerFd, POLLIN, 0});
        // poll skips a negative descriptor, so without a proxy the slot stays as a filler and
        // connections always start at index 3.
        fds.push_back({m_iProxyFd, static_cast<short>(m_iProxyFd >= 0 ? POLLIN : 0), 0});
        for (const auto& c : m_conns) {
            short events = 0;
            // After the peer's end of stream the socket stays readable, and asking for POLLIN
            // would make the loop spin.
            if (c->uOutBytes <= kReadPauseOut && !c->bPeerClosed) events |= POLLIN;
            if (c->bTlsWantWrite) events |= POLLOUT;
            // poll would not wake for this input, so it must not wait.
            if (TlsPending(*c)) timeout = 0;
            if (!c->out.empty()) {
                const int64_t due = c->out.front().llDueMs;
                if (due <= now) {
                    events |= POLLOUT;
                } else {
                    const int wait = static_cast<int>(due - now);
                    // The earliest deadline wins: a chunk due in 20 ms and a linger ending in 1500
                    // ms give a timeout of 20. Below 0 means no deadline has been set yet.
                    timeout = timeout < 0 ? wait : std::min(timeout, wait);
                }
            }
            if (c->bLingering) {
                const int wait = static_cast<int>(std::max<int64_t>(0, c->llLingerUntilMs - now));
                timeout = timeout < 0 ? wait : std::min(timeout, wait);
            }
            fds.push_back({c->fd, events, 0});
        }
        const int ready = poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            std::perror("kavex-sim: poll");
            return;
        }
        if (fds[0].revents) return;
        // The wait may have lasted long, so due times are compared with a fresh clock.
        now = NowMs();

        // Connections accepted now are polled from the next round on.
        const size_t polled = fds.size() - 3;
        // Removal is put off until all are served, because m_conns[i] must keep matching fds[i +
        // 3].
        std::vector<bool> drop(polled, false);
        for (size_t i = 0; i < polled; ++i) {
            Connection& c = *m_conns[i];
            const short revents = fds[i + 3].revents;
            bool keep = true;
            if ((revents & (POLLIN | POLLHUP | POLLERR)) ||
                (c.bTlsWantWrite && (revents & POLLOUT)) || TlsPending(c))
                keep = ReadFrom(c, now);
            if (keep && (revents & POLLHUP) && c.bPeerClosed) keep = false;  // nobody reads
            if (keep) keep = Flush(c, now);
            if (keep && c.bLingering && c.out.empty() && now >= c.llLingerUntilMs) keep = false;
            drop[i] = !keep;
        }
        // Going backwards, an erase shifts only entries already dealt with, so the remaining
        // indexes in drop stay right.
        for (size_t i = polled; i-- > 0;) {
            if (!drop[i]) continue;
            CSimTls::Free(m_conns[i]->ssl);
            close(m_conns[i]->fd);
            m_conns.erase(m_conns.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // Accepting after the removals lets the places just freed count towards the client limit.
        if (fds[1].revents & POLLIN) Accept(m_iServerFd, false, now);
        if (m_iProxyFd >= 0 && (fds[2].revents & POLLIN)) Accept(m_iProxyFd, true, now);
    }
}
