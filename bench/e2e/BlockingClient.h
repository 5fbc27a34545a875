// The bench's round-trip limit: one blocking TCP connection to kavex-sim on 127.0.0.1 (in
// plain or TLS) that sends a message with its NUL and reads up to the reply's NUL.
#pragma once

#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

class CBlockingClient {
public:
    CBlockingClient() = default;
    ~CBlockingClient();
    CBlockingClient(const CBlockingClient&) = delete;
    CBlockingClient& operator=(const CBlockingClient&) = delete;

    bool Connect(int port, std::string& error);
    // TLS over the connection, the certificate taken as it is (this is the bench's server).
    bool StartTls(std::string& error);
    bool Request(const std::string& message, std::string& reply);

    long bytesSent = 0;

private:
    int m_fd = -1;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    std::string m_buffer;
};
