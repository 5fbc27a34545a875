// A flooding peer's sockets.
#include "PeerSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

// Plays the server's side of a connection: the listener yields one client, whose login is consumed
// and answered before the caller sends on the returned socket.
int ListenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // close may overwrite errno, so the cause of the failure is kept across it.
        const int error = errno;
        ::close(listener);
        errno = error;
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

int AcceptLogin(int listener) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return -1;
    char c = 1;
    // One byte per call, so nothing the client sent after the NUL is taken from the socket.
    while (c != '\0' && ::recv(fd, &c, 1, 0) == 1) {
    }
    if (!SendAll(fd, std::string("LOGIN OK") + '\0')) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a broken connection return an error instead of raising SIGPIPE, which
        // would end the benchmark.
        const ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}
