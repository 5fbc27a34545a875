// A small blocking peer for the sim's live tests.
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {
// Milliseconds of the steady clock, so a change of the system time neither stretches nor cuts a
// deadline.
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

CTestClient::~CTestClient() {
    Close();
}

bool CTestClient::Connect(int port) {
    // Lets one object connect repeatedly, and drops leftover bytes that would otherwise be read as
    // the new connection's reply.
    Close();
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    return true;
}

bool CTestClient::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into false instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool CTestClient::Fill(int timeoutMs) {
    pollfd p{m_fd, POLLIN, 0};
    // ReadReply passes the time left, which may already be negative, and poll would take that as
    // no limit. With -3 the wait becomes 0: only data already there is taken.
    if (poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return false;
    char buffer[65536];
    const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    m_strBuffer.append(buffer, static_cast<size_t>(n));
    ++m_iReads;
    return true;
}

std::optional<std::string> CTestClient::ReadReply(int timeoutMs) {
    const int64_t end = Now() + timeoutMs;
    // Counted anew for each reply, so one that was already complete in the buffer reports 0 reads.
    m_iReads = 0;
    for (;;) {
        const size_t nul = m_strBuffer.find('\0');
        if (nul != std::string::npos) {
            std::string reply = m_strBuffer.substr(0, nul);
            m_strBuffer.erase(0, nul + 1);
            return reply;
        }
        if (!Fill(static_cast<int>(end - Now()))) return std::nullopt;
    }
}

std::optional<std::string> CTestClient::Ask(const std::string& text, int timeoutMs) {
    if (!SendMessage(text)) return std::nullopt;
    return ReadReply(timeoutMs);
}

std::string CTestClient::ReadToClose(bool& closed, int timeoutMs) {
    const int64_t end = Now() + timeoutMs;
    closed = false;
    for (;;) {
        const int left = static_cast<int>(end - Now());
        if (left <= 0) break;
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0) break;
        char buffer[65536];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        // An orderly end (0) and an error such as a reset (-1) both count as closed; running out
        // of time leaves closed false.
        if (n <= 0) {
            closed = true;
            break;
        }
        m_strBuffer.append(buffer, static_cast<size_t>(n));
    }
    // Bytes that an earlier ReadReply left over come first in the result. A moved-from string has
    // no specified content, so it is cleared explicitly.
    std::string all = std::move(m_strBuffer);
    m_strBuffer.clear();
    return all;
}

void CTestClient::Abort() {
    if (m_fd < 0) return;
    // Lingering switched on with 0 seconds makes close drop unsent data and send a reset.
    linger l{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void CTestClient::ShutdownWrite() {
    if (m_fd >= 0) shutdown(m_fd, SHUT_WR);
}

void CTestClient::Close() {
    if (m_fd >= 0) close(m_fd);
    // Makes a repeated Close harmless, which Abort, Connect and the destructor rely on.
    m_fd = -1;
    m_strBuffer.clear();
}
