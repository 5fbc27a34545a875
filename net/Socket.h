// The byte stream the server connection talks through. The platform supplies the real one
// on the event loop; tests use a scripted fake. Everything is asynchronous: no call waits
// for the network, and results arrive later as events.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The code a connect reports for a port outside 1 to 65535 (the number Windows Sockets uses
// for an address that cannot be assigned, so a user's report reads as before).
constexpr int kErrorBadPort = 10049;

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
};

class ISocket {
public:
    // Destroying a socket closes it; it delivers no event after that.
    virtual ~ISocket() = default;
    // Starts a connect; exactly one of OnSocketConnected and OnSocketConnectFailed follows,
    // never from inside this call. An attempt that takes longer than timeoutMs fails.
    virtual void Connect(const std::string& host, int port, int timeoutMs) = 0;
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
