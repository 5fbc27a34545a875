// The bench's blocking client: connect, an optional TLS handshake, and one request at a time.
#include "BlockingClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>

#include "PeerSockets.h"

// Sends NUL-terminated messages over one loopback socket and blocks until each reply is complete.
// Connect must come first, since StartTls wraps the descriptor it opened; from then on a non-null
// m_ssl routes Request through TLS. A step that fails leaves what it made in the members, and the
// destructor releases it. SSL_free does not close a descriptor given by SSL_set_fd, hence the
// separate close.
CBlockingClient::~CBlockingClient() {
    if (m_ssl != nullptr) SSL_free(m_ssl);
    if (m_context != nullptr) SSL_CTX_free(m_context);
    if (m_fd >= 0) ::close(m_fd);
}

bool CBlockingClient::StartTls(std::string& error) {
    m_context = SSL_CTX_new(TLS_client_method());
    m_ssl = m_context != nullptr ? SSL_new(m_context) : nullptr;
    if (m_ssl == nullptr || SSL_set_fd(m_ssl, m_fd) != 1 || SSL_connect(m_ssl) != 1) {
        error = "the blocking client's TLS handshake failed";
        return false;
    }
    return true;
}

bool CBlockingClient::Connect(int port, std::string& error) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_fd < 0) {
        error = "socket: " + std::string(std::strerror(errno));
        return false;
    }
    // As the event-loop socket does.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        error = "connect: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

bool CBlockingClient::Request(const std::string& message, std::string& reply) {
    std::string out = message;
    out += '\0';
    // Counts message bytes with the NUL but without TLS overhead, and before the write: "STATUS
    // 12" adds 10.
    bytesSent += static_cast<long>(out.size());
    if (m_ssl != nullptr) {
        if (SSL_write(m_ssl, out.data(), static_cast<int>(out.size())) !=
            static_cast<int>(out.size()))
            return false;
    } else if (!SendAll(m_fd, out)) {
        return false;
    }
    for (;;) {
        // The buffer is searched before any read, because one read may bring more than one reply.
        // With "GET 7\0STA" buffered, nul is 5, the reply is "GET 7" and "STA" stays for the next
        // call.
        const std::size_t nul = m_buffer.find('\0');
        if (nul != std::string::npos) {
            reply.assign(m_buffer, 0, nul);
            m_buffer.erase(0, nul + 1);
            return true;
        }
        char chunk[4096];
        const ssize_t got = m_ssl != nullptr ? SSL_read(m_ssl, chunk, sizeof chunk)
                                             : ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got < 0 && m_ssl == nullptr && errno == EINTR) continue;
        // Zero means the peer closed; reply is then left unchanged.
        if (got <= 0) return false;
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}
