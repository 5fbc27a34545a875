// A TLS client session (OpenSSL) over memory buffers: the socket feeds it the bytes it
// receives and sends the bytes it gives out, so the session never touches the descriptor.
// It cannot block the loop, raise SIGPIPE or read ahead of the socket; and it never decides
// on the server's certificate itself: it reports what it found.
#pragma once

#include <memory>
#include <string>

#include "net/Socket.h"

struct ssl_st;
struct ssl_ctx_st;

class CTlsSession {
public:
    enum class EState { Handshaking, Open, Failed, Closed };

    CTlsSession();
    ~CTlsSession();
    CTlsSession(const CTlsSession&) = delete;
    CTlsSession& operator=(const CTlsSession&) = delete;

    // Begins the handshake with the server under `name` (a host name in its ASCII form, or an
    // address), against the system's certificate store. False when the library refused.
    bool Start(const std::string& name);
    // Bytes the server sent.
    void Feed(const char* data, std::size_t size);
    // Takes the handshake as far as the bytes fed allow; Open once it is done.
    EState Handshake();
    // Appends what the server's bytes fed so far decrypt to. False once the session has
    // failed or the server ended it (State tells which).
    bool ReadPlain(std::string& out);
    // Encrypts bytes for the server (they join the outgoing bytes).
    bool WritePlain(const std::string& bytes);
    // Moves the bytes to be sent to the server into `out` (appended).
    void TakeOutgoing(std::string& out);
    // Ends the session in order (close_notify joins the outgoing bytes).
    void Shutdown();

    EState State() const { return m_eState; }
    // Once Failed or Closed in the handshake: one of the kErrorTls codes, and the library's
    // reason.
    int FailureCode() const { return m_iFailureCode; }
    const std::string& FailureText() const { return m_strFailureText; }
    // Once Open: the server's certificate and what the checks found.
    CPeerCertificate PeerCertificate() const;

    // Called by the library's check for each problem it finds.
    void NoteProblem(int verifyError);

private:
    void Fail(int code, std::string text);

    ssl_ctx_st* m_pContext = nullptr;
    ssl_st* m_pSsl = nullptr;
    EState m_eState = EState::Handshaking;
    bool m_bSeenFirstByte = false;
    int m_iFailureCode = 0;
    std::string m_strFailureText;
    std::string m_strName;
    CPeerCertificate m_problems;  // only the problem fields are used
};
