// The non-blocking TCP socket behind the server connection: name lookup through QHostInfo,
// connect, send and receive through QSocketNotifier, every result delivered from the loop.
#include "platform/QtSocket.h"

#include "model/Wipe.h"
#include "platform/TlsSession.h"
#include "platform/Win1252.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One read takes what the kernel has, up to this; the connection does its own framing.
constexpr std::size_t kReadChunk = 64 * 1024;
// Plain text a TLS server may send before its certificate is accepted; the protocol has the
// client speak first, so a server that sends more is not one of ours.
constexpr std::size_t kMaxEarlyBytes = 64 * 1024;

// The name a TLS server's certificate must be for: an address in its usual form, a host
// name in its ASCII (IDNA) form.
std::string TlsNameOf(const QString& host) {
    QHostAddress address;
    if (address.setAddress(host)) {
        address.setScopeId(QString());
        return address.toString().toStdString();
    }
    const QByteArray ace = QUrl::toAce(host);
    return ace.isEmpty() ? host.toStdString() : ace.toStdString();
}

// Hands `queue` to the kernel until it is empty or the kernel has no room for more: 0 then
// (what is left waits in `queue`), or the errno of a connection that broke.
int WriteQueued(int fd, std::string& queue) {
    while (!queue.empty()) {
        const ssize_t sent = ::send(fd, queue.data(), queue.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            queue.erase(0, static_cast<std::size_t>(sent));
            // A login went through here: nothing sent stays behind in the buffer.
            if (queue.empty()) WipeString(queue);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return errno;
    }
    return 0;
}

}  // namespace

CQtSocket::CQtSocket(ISocketEvents& events)
    : m_events(events),
      m_context(std::make_unique<QObject>()),
      m_alive(std::make_shared<bool>(true)) {}

CQtSocket::~CQtSocket() {
    *m_alive = false;
    ReleaseDescriptor();
    // Takes every pending timer, lookup result and notifier connection with it.
    m_context.reset();
}

void CQtSocket::Connect(const std::string& host, int port, int timeoutMs) {
    StartConnect(host, port, timeoutMs, false);
}

void CQtSocket::ConnectTls(const std::string& host, int port, int timeoutMs) {
    StartConnect(host, port, timeoutMs, true);
}

void CQtSocket::StartConnect(const std::string& host, int port, int timeoutMs, bool tls) {
    Close();
    const int attempt = m_iAttempt;
    m_iPort = port;
    m_bTls = tls;
    m_strTlsFailure.clear();
    m_strTlsName = tls ? TlsNameOf(Win1252::ToQString(host)) : std::string();
    QObject* context = m_context.get();

    auto failLater = [this, context, attempt](int error) {
        QTimer::singleShot(0, context, [this, attempt, error] {
            if (attempt == m_iAttempt && m_state != EState::Idle) FailAttempt(error);
        });
    };

    m_state = EState::Resolving;
    if (timeoutMs > 0) {
        // Linux gives a silent host minutes per SYN; the user gets a bounded attempt instead.
        QTimer::singleShot(timeoutMs, context, [this, attempt] {
            if (attempt != m_iAttempt) return;
            if (m_state == EState::Resolving || m_state == EState::Connecting) {
                FailAttempt(ETIMEDOUT);
            } else if (m_state == EState::Handshaking) {
                // The server took the connection and said nothing (or too little) in TLS.
                FailAttempt(kErrorTlsTimeout);
            }
        });
    }
    if (port < 1 || port > 65535) {
        failLater(kErrorBadPort);
        return;
    }
    if (host.empty()) {
        failLater(kErrorHostNotFound);
        return;
    }

    const QString name = Win1252::ToQString(host);
    QHostAddress literal;
    if (literal.setAddress(name)) {
        // No lookup for an address; the connect starts from the loop so that even an
        // immediate refusal arrives as an event.
        m_addresses = {literal};
        m_iNextAddress = 0;
        m_state = EState::Connecting;
        QTimer::singleShot(0, context, [this, attempt] {
            if (attempt == m_iAttempt && m_state == EState::Connecting)
                ConnectNextAddress(attempt, kErrorHostNotFound);
        });
        return;
    }
    // The result goes to the application object, not to our context: Qt leaks the callback
    // of a lookup whose receiver is gone. The liveness flag and the attempt number tell
    // whether it still concerns us.
    const std::shared_ptr<bool> alive = m_alive;
    QHostInfo::lookupHost(name, QCoreApplication::instance(),
                          [this, alive, attempt](const QHostInfo& info) {
                              if (*alive) OnLookedUp(attempt, info);
                          });
}

void CQtSocket::OnLookedUp(int attempt, const QHostInfo& info) {
    if (attempt != m_iAttempt || m_state != EState::Resolving) return;
    if (info.error() != QHostInfo::NoError) {
        FailAttempt(info.error() == QHostInfo::HostNotFound ? kErrorHostNotFound
                                                            : kErrorLookupFailed);
        return;
    }
    m_addresses = info.addresses();
    // The server usually listens on IPv4 only; "localhost" must not stall on ::1 first.
    std::stable_partition(m_addresses.begin(), m_addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    m_iNextAddress = 0;
    m_state = EState::Connecting;
    ConnectNextAddress(attempt, kErrorHostNotFound);
}

void CQtSocket::ConnectNextAddress(int attempt, int lastError) {
    while (m_iNextAddress < m_addresses.size()) {
        const QHostAddress address = m_addresses[m_iNextAddress++];
        sockaddr_storage storage{};
        socklen_t length = 0;
        int family = AF_INET;
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            auto* in = reinterpret_cast<sockaddr_in*>(&storage);
            in->sin_family = AF_INET;
            in->sin_port = htons(static_cast<uint16_t>(m_iPort));
            in->sin_addr.s_addr = htonl(address.toIPv4Address());
            length = sizeof(sockaddr_in);
        } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
            family = AF_INET6;
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(static_cast<uint16_t>(m_iPort));
            const Q_IPV6ADDR bytes = address.toIPv6Address();
            std::copy(bytes.c, bytes.c + 16, in6->sin6_addr.s6_addr);
            // A link-local address names its interface ("fe80::1%eth0") or its index.
            const QString scope = address.scopeId();
            bool numeric = false;
            in6->sin6_scope_id = scope.toUInt(&numeric);
            if (!numeric && !scope.isEmpty())
                in6->sin6_scope_id = ::if_nametoindex(scope.toLocal8Bit().constData());
            length = sizeof(sockaddr_in6);
        } else {
            continue;
        }

        // CLOEXEC: the external FTP and telnet programs must not inherit the connection.
        const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // Every message is small and waits for its reply: send it at once.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int result = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
        while (result < 0 && errno == EINTR)
            result = ::connect(fd, reinterpret_cast<sockaddr*>(&storage), length);
        if (result < 0 && errno != EINPROGRESS) {
            lastError = errno;
            ::close(fd);
            continue;
        }
        // Connected or under way: the descriptor turns writable when the outcome is known.
        m_fd = fd;
        m_pWriteNotifier = new QSocketNotifier(fd, QSocketNotifier::Write);
        QObject::connect(m_pWriteNotifier, &QSocketNotifier::activated, m_context.get(),
                         [this] { OnWritable(); });
        m_pWriteNotifier->setEnabled(true);
        return;
    }
    if (attempt == m_iAttempt) FailAttempt(lastError);
}

void CQtSocket::OnWritable() {
    if (m_fd < 0) return;
    if (m_state == EState::Connecting) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
        if (error != 0) {
            ReleaseDescriptor();
            ConnectNextAddress(m_iAttempt, error);
            return;
        }
        m_state = m_bTls ? EState::Handshaking : EState::Connected;
        m_addresses.clear();
        m_pWriteNotifier->setEnabled(false);
        m_pReadNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_pReadNotifier, &QSocketNotifier::activated, m_context.get(),
                         [this] { OnReadable(); });
        m_pReadNotifier->setEnabled(true);
        if (m_bTls) {
            BeginHandshake();
        } else {
            m_events.OnSocketConnected();
        }
        return;
    }
    if (m_state == EState::Connected || m_state == EState::Handshaking ||
        m_state == EState::AwaitingTrust)
        FlushQueue();
}

void CQtSocket::BeginHandshake() {
    m_tls = std::make_unique<CTlsSession>();
    if (!m_tls->Start(m_strTlsName)) {
        m_strTlsFailure = m_tls->FailureText();
        FailAttempt(kErrorTlsFailed);
        return;
    }
    StepHandshake();
}

void CQtSocket::StepHandshake() {
    const CTlsSession::EState state = m_tls->Handshake();
    // The client's part of the handshake (or its alert) goes out first.
    if (!FlushTls()) return;
    switch (state) {
        case CTlsSession::EState::Handshaking:
            return;  // the server's answer is awaited
        case CTlsSession::EState::Open:
            m_state = EState::AwaitingTrust;
            m_events.OnSocketCertificate(m_tls->PeerCertificate());
            return;
        case CTlsSession::EState::Failed:
        case CTlsSession::EState::Closed:
            m_strTlsFailure = m_tls->FailureText();
            FailAttempt(m_tls->FailureCode() != 0 ? m_tls->FailureCode() : kErrorTlsFailed);
            return;
    }
}

void CQtSocket::AcceptCertificate() {
    if (m_state != EState::AwaitingTrust || !m_tls) return;
    m_state = EState::Connected;
    // Nothing is read until the connection has heard that it stands.
    if (m_pReadNotifier != nullptr) m_pReadNotifier->setEnabled(false);
    const int attempt = m_iAttempt;
    QTimer::singleShot(0, m_context.get(), [this, attempt] {
        if (attempt != m_iAttempt || m_state != EState::Connected) return;
        const std::shared_ptr<bool> alive = m_alive;
        m_events.OnSocketConnected();
        if (!*alive || attempt != m_iAttempt || m_state != EState::Connected) return;
        // What came with the handshake or while the user decided, then what follows.
        std::string early = std::move(m_strEarly);
        m_strEarly.clear();
        const bool open = m_tls->ReadPlain(early);
        const bool closed = m_tls->State() == CTlsSession::EState::Closed;
        if (!early.empty()) {
            Deliver(early.data(), early.size());
            if (!*alive || attempt != m_iAttempt || m_state != EState::Connected) return;
        } else if (m_pReadNotifier != nullptr) {
            m_pReadNotifier->setEnabled(true);
        }
        if (!open) LoseConnection(closed ? 0 : EPROTO);
    });
}

void CQtSocket::OnReadable() {
    if (m_fd < 0) return;
    if (m_state != EState::Connected && m_state != EState::Handshaking &&
        m_state != EState::AwaitingTrust)
        return;
    char buffer[kReadChunk];
    ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        LoseConnection(errno);
        return;
    }
    if (got == 0) {
        LoseConnection(0);
        return;
    }
    TakeReceived(buffer, static_cast<std::size_t>(got));
}

void CQtSocket::TakeReceived(const char* data, std::size_t size) {
    if (!m_tls) {
        Deliver(data, size);
        return;
    }
    m_tls->Feed(data, size);
    if (m_state == EState::Handshaking) {
        StepHandshake();
        return;
    }
    std::string plain;
    const bool open = m_tls->ReadPlain(plain);
    const bool closed = m_tls->State() == CTlsSession::EState::Closed;
    if (!FlushTls()) return;
    if (m_state == EState::AwaitingTrust) {
        // Kept for the connection, which has not heard yet that the session stands.
        m_strEarly += plain;
        if (!open) {
            LoseConnection(closed ? 0 : EPROTO);
        } else if (m_strEarly.size() > kMaxEarlyBytes) {
            LoseConnection(EMSGSIZE);
        }
        return;
    }
    if (!plain.empty()) {
        const std::shared_ptr<bool> alive = m_alive;
        const int attempt = m_iAttempt;
        Deliver(plain.data(), plain.size());
        if (!*alive || attempt != m_iAttempt || m_state != EState::Connected) return;
    }
    if (!open) LoseConnection(closed ? 0 : EPROTO);
}

bool CQtSocket::FlushTls() {
    if (!m_tls || m_fd < 0) return true;
    const bool idle = m_strQueue.empty();
    m_tls->TakeOutgoing(m_strQueue);
    // A queue that was waiting already has the write notifier on.
    if (!idle || m_strQueue.empty()) return true;
    const int error = WriteQueued(m_fd, m_strQueue);
    if (error != 0) {
        LoseConnection(error);
        return false;
    }
    if (!m_strQueue.empty()) m_pWriteNotifier->setEnabled(true);
    return true;
}

void CQtSocket::LoseConnection(int error) {
    if (m_state == EState::Handshaking) {
        // The attempt is still under way: it fails, with why.
        m_strTlsFailure = error != 0 ? std::strerror(error) : "";
        FailAttempt(kErrorTlsClosed);
        return;
    }
    BreakConnection(error);
}

void CQtSocket::Deliver(const char* data, std::size_t size) {
    // The handler may show a modal box, whose loop would otherwise deliver the next read
    // inside this one and so out of order; it may also close or destroy this socket.
    const std::shared_ptr<bool> alive = m_alive;
    const int attempt = m_iAttempt;
    QSocketNotifier* notifier = m_pReadNotifier;
    notifier->setEnabled(false);
    m_bDelivering = true;
    m_events.OnSocketData(data, size);
    if (!*alive || attempt != m_iAttempt) return;
    m_bDelivering = false;
    if (m_iPendingClose >= 0) {
        const int error = m_iPendingClose;
        m_iPendingClose = -1;
        m_events.OnSocketClosed(error);
        return;
    }
    if (m_state == EState::Connected && m_pReadNotifier == notifier) notifier->setEnabled(true);
}

bool CQtSocket::Send(const std::string& bytes) {
    if (m_state != EState::Connected || m_fd < 0) {
        m_iSendError = ENOTCONN;
        return false;
    }
    const bool idle = m_strQueue.empty();
    int error = 0;
    if (!m_tls) {
        // Grown without leaving the bytes queued so far in a freed buffer.
        AppendSecret(m_strQueue, bytes);
    } else if (m_tls->WritePlain(bytes)) {
        m_tls->TakeOutgoing(m_strQueue);
    } else {
        error = EPROTO;
    }
    if (error == 0) {
        if (!idle) return true;  // the write notifier is already waiting for room
        error = WriteQueued(m_fd, m_strQueue);
    }
    if (error == 0) {
        if (!m_strQueue.empty()) m_pWriteNotifier->setEnabled(true);  // the rest waits for room
        return true;
    }
    // Broken under our feet: tell it as a close, but from the loop, not from this call.
    m_iSendError = error;
    const int attempt = m_iAttempt;
    ReleaseDescriptor();
    m_state = EState::Idle;
    WipeString(m_strQueue);
    if (m_bDelivering) {
        m_iPendingClose = error;
    } else {
        QTimer::singleShot(0, m_context.get(), [this, attempt, error] {
            if (attempt == m_iAttempt) m_events.OnSocketClosed(error);
        });
    }
    return false;
}

void CQtSocket::FlushQueue() {
    const int error = WriteQueued(m_fd, m_strQueue);
    if (error != 0) {
        LoseConnection(error);
        return;
    }
    if (m_strQueue.empty()) m_pWriteNotifier->setEnabled(false);
}

void CQtSocket::BreakConnection(int error) {
    ReleaseDescriptor();
    m_state = EState::Idle;
    WipeString(m_strQueue);
    if (m_bDelivering) {
        // Reported once the data handler has returned, so events never nest.
        m_iPendingClose = error;
        return;
    }
    m_events.OnSocketClosed(error);
}

void CQtSocket::FailAttempt(int error) {
    ReleaseDescriptor();
    // A lookup that outlives the timeout finds the state Idle and is ignored.
    m_state = EState::Idle;
    m_addresses.clear();
    m_events.OnSocketConnectFailed(error);
}

void CQtSocket::Close() {
    ++m_iAttempt;
    if (m_tls && m_fd >= 0 && m_strQueue.empty() &&
        (m_state == EState::Connected || m_state == EState::AwaitingTrust)) {
        // The session ends in order (close_notify), as far as the kernel takes it at once.
        std::string bye;
        m_tls->Shutdown();
        m_tls->TakeOutgoing(bye);
        if (!bye.empty()) WriteQueued(m_fd, bye);
    }
    ReleaseDescriptor();
    RenewContext();
    m_state = EState::Idle;
    WipeString(m_strQueue);
    m_addresses.clear();
    m_bDelivering = false;
    m_iPendingClose = -1;
}

void CQtSocket::ReleaseDescriptor() {
    // We may be inside a notifier's own signal: unhook it now, free it from the loop.
    for (QSocketNotifier** notifier : {&m_pReadNotifier, &m_pWriteNotifier}) {
        if (*notifier == nullptr) continue;
        (*notifier)->setEnabled(false);
        QObject::disconnect(*notifier, nullptr, nullptr, nullptr);
        (*notifier)->deleteLater();
        *notifier = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // The session lived on this descriptor.
    m_tls.reset();
    m_strEarly.clear();
}

void CQtSocket::RenewContext() {
    // A lookup under way is left to finish: its result then names an old attempt. (Qt's
    // abortHostLookup would leak the result's callback.)
    m_context = std::make_unique<QObject>();
}

std::unique_ptr<ISocket> CQtSocketFactory::CreateSocket(ISocketEvents& events) {
    return std::make_unique<CQtSocket>(events);
}
