// TLS for kavex-sim's server port: the certificate and key loaded once, and one OpenSSL
// session per connection on its non-blocking descriptor.
#pragma once

#include <string>

struct ssl_st;
struct ssl_ctx_st;

class CSimTls {
public:
    CSimTls() = default;
    ~CSimTls();
    CSimTls(const CSimTls&) = delete;
    CSimTls& operator=(const CSimTls&) = delete;

    // Loads the certificate chain and its key (PEM); false with the reason.
    bool Load(const std::string& certFile, const std::string& keyFile, std::string& error);
    bool On() const { return m_pContext != nullptr; }

    // A server session on the accepted descriptor; null when none could be made.
    ssl_st* NewSession(int fd) const;

    // The outcome of one step on a session, as the poll loop needs it.
    enum class EStep { Done, WantRead, WantWrite, Eof, Failed };
    // Takes the handshake on; Done once the session stands.
    static EStep Accept(ssl_st* ssl, std::string& reason);
    // As recv and send: bytes moved in `moved` when Done.
    static EStep Read(ssl_st* ssl, char* buffer, int size, int& moved);
    static EStep Write(ssl_st* ssl, const char* data, int size, int& moved);
    static bool Pending(ssl_st* ssl);
    // "TLSv1.3 TLS_AES_256_GCM_SHA384".
    static std::string Describe(ssl_st* ssl);
    // Sends close_notify (as far as it goes at once).
    static void Shutdown(ssl_st* ssl);
    static void Free(ssl_st* ssl);

private:
    ssl_ctx_st* m_pContext = nullptr;
};
