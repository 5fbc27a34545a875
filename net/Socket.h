// The byte stream the server connection talks through. The platform supplies the real one
// on the event loop; tests use a scripted fake. Everything is asynchronous: no call waits
// for the network, and results arrive later as events.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The code a connect reports for a port outside 1 to 65535 (the number Windows Sockets uses
// for an address that cannot be assigned, so a user's report reads as before).
constexpr int kErrorBadPort = 10049;

// The codes a TLS connect fails with once the server has taken the TCP connection.
// The server answered, but not in TLS: a plain server.
constexpr int kErrorTlsNotTls = 12001;
// The handshake failed; TlsFailureText tells why in the TLS library's words.
constexpr int kErrorTlsFailed = 12002;
// The server closed the connection before the handshake was done.
constexpr int kErrorTlsClosed = 12003;
// The server took the connection but did not finish the handshake within the timeout.
constexpr int kErrorTlsTimeout = 12004;

inline bool IsTlsError(int error) {
    return error >= kErrorTlsNotTls && error <= kErrorTlsTimeout;
}

// Why a server's certificate does not check out against the system's store and the name the
// client connected to.
enum class ECertificateProblem {
    SelfSigned,     // signed by itself (or its chain ends in a certificate the store lacks)
    UnknownIssuer,  // the issuer is not in the system's store
    Expired,
    NotYetValid,
    NameMismatch,  // issued for another name than the server's
    Other,         // anything else; CPeerCertificate::m_strOtherProblem says what
};

// The certificate a server showed in a TLS handshake, as the user is shown it. Texts are
// Windows-1252, with control characters escaped, so none can shape the box they appear in.
struct CPeerCertificate {
    std::string m_strSubject;
    std::string m_strIssuer;
    std::string m_strValidFrom;   // "31.12.2025 23:59 UTC"
    std::string m_strValidUntil;  // likewise
    // SHA-256 of the whole certificate (its DER bytes): 64 upper-case hex digits.
    std::string m_strSha256;
    // Empty when the certificate checks out; each problem once.
    std::vector<ECertificateProblem> m_vProblems;
    std::string m_strOtherProblem;  // the TLS library's text for ECertificateProblem::Other
};

class ISocketEvents {
public:
    virtual ~ISocketEvents() = default;
    virtual void OnSocketConnected() = 0;
    // The attempt failed or gave up after its time; error is the system's error number
    // where the socket layer gives one, otherwise one of the fixed codes of the socket.
    virtual void OnSocketConnectFailed(int error) = 0;
    virtual void OnSocketData(const char* data, std::size_t size) = 0;
    // The peer closed the connection or it broke.
    virtual void OnSocketClosed(int error) = 0;
    // ConnectTls: the handshake is done and the server showed this certificate. Nothing has
    // been sent or delivered yet; the session waits (with no timeout) until AcceptCertificate
    // (OnSocketConnected follows) or Close. The server may close it meanwhile (OnSocketClosed).
    virtual void OnSocketCertificate(const CPeerCertificate& certificate) = 0;
};

class ISocket {
public:
    // Destroying a socket closes it; it delivers no event after that.
    virtual ~ISocket() = default;
    // Starts a connect; exactly one of OnSocketConnected and OnSocketConnectFailed follows,
    // never from inside this call. An attempt that takes longer than timeoutMs fails.
    virtual void Connect(const std::string& host, int port, int timeoutMs) = 0;
    // As Connect, then a TLS handshake with the server under the name `host`, the two within
    // timeoutMs. A handshake that fails ends in OnSocketConnectFailed with one of the
    // kErrorTls codes; one that succeeds in OnSocketCertificate instead of OnSocketConnected.
    // No plain byte is ever sent on such a socket.
    virtual void ConnectTls(const std::string& host, int port, int timeoutMs) = 0;
    // The certificate reported by OnSocketCertificate is accepted: OnSocketConnected follows,
    // never from inside this call.
    virtual void AcceptCertificate() = 0;
    // Why the last TLS connect failed, in the TLS library's words (ASCII); may be empty.
    virtual std::string TlsFailureText() const = 0;
    // Queues the bytes for sending; false when nothing can go out: the socket is not
    // connected, or the connection broke. SendError then tells why.
    virtual bool Send(const std::string& bytes) = 0;
    // The error number of the last Send that returned false: the system's errno of the
    // broken connection, or ENOTCONN when the socket was not connected.
    virtual int SendError() const = 0;
    // Closes the socket; no event is delivered after Close returns.
    virtual void Close() = 0;
};

class ISocketFactory {
public:
    virtual ~ISocketFactory() = default;
    // A new socket that reports to events; null when none can be made (LastError tells why).
    virtual std::unique_ptr<ISocket> CreateSocket(ISocketEvents& events) = 0;
    virtual int LastError() const = 0;
};
