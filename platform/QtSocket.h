// The server connection's byte stream on Qt's event loop: a non-blocking TCP socket watched by
// socket notifiers, so the window never waits for the network and failures carry errno.
#pragma once

#include "net/Socket.h"

#include <QHostAddress>
#include <QList>

#include <memory>
#include <string>

class QObject;
class QSocketNotifier;
class QHostInfo;
class CTlsSession;

// The numbers OnSocketConnectFailed and OnSocketClosed can report, and so the n of
// "[Code: n]":
//   - the system's errno of the failed call, most often
//       111 ECONNREFUSED  nothing listens on that port
//       110 ETIMEDOUT     the attempt took longer than its timeout (our own timer, so a host
//                         that drops packets fails in bounded time), or the system gave up
//       113 EHOSTUNREACH, 101 ENETUNREACH  no route to the host or its network
//       104 ECONNRESET, 32 EPIPE  the peer broke a standing connection
//       24 EMFILE, 23 ENFILE, 105 ENOBUFS  no socket could be made
//     and any other errno that socket(), connect(), recv() or send() returns;
//   - 0 with OnSocketClosed when the peer closed the connection in order;
//   - fixed codes of ours where no system call failed (the numbers Windows Sockets uses for
//     the same failures, so a user's report reads the same as before):
//       11001 kErrorHostNotFound  the host name does not resolve (or is empty)
//       11002 kErrorLookupFailed  the name lookup failed for another reason (no DNS answer)
//       10049 kErrorBadPort       the port is outside 1 to 65535
//   - with ConnectTls, once the server has taken the connection (net/Socket.h):
//       12001 kErrorTlsNotTls     the server's first bytes are no TLS record: a plain server
//       12002 kErrorTlsFailed     the handshake failed (TlsFailureText: OpenSSL's reason)
//       12003 kErrorTlsClosed     the server closed or reset the connection in the handshake
//       12004 kErrorTlsTimeout    the handshake was not done when the timeout ran out
// A timeoutMs of 0 or less leaves the attempt to the system's own bound.
//
// TLS (ConnectTls): OpenSSL on memory buffers (CTlsSession) between the descriptor and the
// events; the timeout covers the name lookup, the connect and the handshake together. The
// certificate is checked against the system's store and the name given, and reported with
// what the checks found; the session then waits, reading only to notice a close, until
// AcceptCertificate. Nothing is sent in plain, and Send is refused until then.
//
// Events: exactly one of OnSocketConnected / OnSocketConnectFailed per Connect, never from
// inside a call of ours; none after Close or destruction. Data and close events never nest:
// while OnSocketData runs (a modal box shown from it included) this socket reports nothing
// more, and what arrived meanwhile follows once the handler returns, in order. A handler may
// Close, reconnect or destroy the socket.
class CQtSocket : public ISocket {
public:
    static constexpr int kErrorHostNotFound = 11001;
    static constexpr int kErrorLookupFailed = 11002;
    static constexpr int kErrorBadPort = ::kErrorBadPort;

    explicit CQtSocket(ISocketEvents& events);
    ~CQtSocket() override;

    void Connect(const std::string& host, int port, int timeoutMs) override;
    void ConnectTls(const std::string& host, int port, int timeoutMs) override;
    void AcceptCertificate() override;
    std::string TlsFailureText() const override { return m_strTlsFailure; }
    bool Send(const std::string& bytes) override;
    int SendError() const override { return m_iSendError; }
    // Bytes still queued in user space (the kernel's buffer was full) are dropped.
    void Close() override;

private:
    // Handshaking and AwaitingTrust only with TLS: the handshake under way, and the
    // certificate reported and waiting for AcceptCertificate.
    enum class EState { Idle, Resolving, Connecting, Handshaking, AwaitingTrust, Connected };

    void StartConnect(const std::string& host, int port, int timeoutMs, bool tls);
    // TLS: the TCP connection stands; the handshake begins.
    void BeginHandshake();
    void StepHandshake();
    // Received bytes, through the session when there is one: handshake, or plain text for
    // the events.
    void TakeReceived(const char* data, std::size_t size);
    // Hands plain text to OnSocketData; data and close events never nest.
    void Deliver(const char* data, std::size_t size);
    // The session's outgoing bytes join the queue and go out as far as the kernel takes them.
    // False (the connection is lost, as told) when the descriptor broke.
    bool FlushTls();
    // The connection ended under us: a failed attempt while the handshake runs, else a close.
    void LoseConnection(int error);

    void OnLookedUp(int attempt, const QHostInfo& info);
    // Starts a non-blocking connect to m_addresses[m_iNextAddress]; reports the failure of
    // the last address itself.
    void ConnectNextAddress(int attempt, int lastError);
    void OnWritable();
    void OnReadable();
    void FailAttempt(int error);
    // Closes the descriptor and drops its notifiers (safely, also from inside their signals).
    void ReleaseDescriptor();
    // Drops every pending callback: a new context, so nothing of an earlier attempt fires.
    void RenewContext();
    void FlushQueue();
    void BreakConnection(int error);

    ISocketEvents& m_events;
    EState m_state = EState::Idle;
    int m_fd = -1;
    int m_iAttempt = 0;
    int m_iPort = 0;
    QList<QHostAddress> m_addresses;
    int m_iNextAddress = 0;
    QSocketNotifier* m_pReadNotifier = nullptr;
    QSocketNotifier* m_pWriteNotifier = nullptr;
    std::string m_strQueue;
    int m_iSendError = 0;
    // Set while OnSocketData runs; a break found meanwhile waits in m_iPendingClose.
    bool m_bDelivering = false;
    int m_iPendingClose = -1;
    // TLS: whether the attempt uses it, the name the certificate must be for, the session
    // over the descriptor, plain text that came before the certificate was accepted, and
    // why the last attempt failed.
    bool m_bTls = false;
    std::string m_strTlsName;
    std::unique_ptr<CTlsSession> m_tls;
    std::string m_strEarly;
    std::string m_strTlsFailure;
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<bool> m_alive;
};

class CQtSocketFactory : public ISocketFactory {
public:
    std::unique_ptr<ISocket> CreateSocket(ISocketEvents& events) override;
    // Making the object cannot fail; the descriptor is made by Connect, which reports.
    int LastError() const override { return 0; }
};
