// The poll loop of kavex-sim: the server port and the proxy port on one thread, every
// connection with bounded buffers, replies shaped by the fault switches.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "sim/CommandHandler.h"
#include "sim/JobTable.h"
#include "sim/SimOptions.h"
#include "sim/SimServerInfo.h"
#include "sim/SimTls.h"

class CSimServer : public ISimServerInfo {
public:
    explicit CSimServer(CSimOptions options);
    ~CSimServer() override;
    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    // Opens the listening sockets; false with the reason when a port cannot be had.
    bool Listen(std::string& error);
    int ServerPort() const { return m_iServerPort; }
    int ProxyPort() const { return m_iProxyPort; }  // -1 without proxy
    // "kavex-sim: server <addr>:<port> proxy <addr>:<port>" (or "proxy off").
    std::string ListenLine() const;

    // Serves until stopFd becomes readable (the signal handler writes to it).
    void Run(int stopFd);

    std::vector<std::string> OnlineUsers() const override;
    int Connections() const override { return static_cast<int>(m_conns.size()); }
    int64_t UptimeMs(int64_t nowMs) const override { return nowMs - m_llStartMs; }

    // Bytes a connection may send without a NUL before it gets an error reply.
    static constexpr size_t kMaxCommandBytes = 64 * 1024;

private:
    struct Chunk {
        std::string strBytes;
        int64_t llDueMs = 0;
    };
    struct Connection {
        int fd = -1;
        bool bProxy = false;
        std::string strPeer;
        std::string strIn;
        bool bDiscarding = false;  // dropping the rest of an overlong command
        std::deque<Chunk> out;
        size_t uOutOffset = 0;
        size_t uOutBytes = 0;
        int64_t llLastDueMs = 0;
        int iReplies = 0;
        bool bCloseAfterOutput = false;  // take no more commands; close once all is sent
        bool bLingering = false;         // write side shut, draining what the peer still sends
        bool bHoldOpen = false;          // an unanswered proxy request: never close it ourselves
        bool bPeerClosed = false;        // the peer has ended its side; our replies still go out
        int64_t llLingerUntilMs = 0;
        int64_t llLoginSeq = 0;
        CSimSession session;
        // TLS (server port with --tls-cert): the session, whether its handshake is done,
        // whether the client's first byte was looked at, and whether OpenSSL waits to write.
        ssl_st* ssl = nullptr;
        bool bTlsReady = false;
        bool bTlsChecked = false;
        bool bTlsWantWrite = false;
    };

    int MakeListener(int port, int& boundPort, std::string& error) const;
    bool ListenWalk(std::string& error);
    void Accept(int listenFd, bool proxy, int64_t nowMs);
    // Returns false when the connection is to be dropped.
    bool ReadFrom(Connection& c, int64_t nowMs);
    // TLS: takes the handshake on; false when the connection is to be dropped.
    bool Handshake(Connection& c);
    // As recv and send, through the TLS session when there is one: bytes, 0 at the end of
    // the stream, -1 with errno EAGAIN when nothing moves now (or another errno).
    ssize_t Receive(Connection& c, char* buffer, size_t size);
    ssize_t Transmit(Connection& c, const char* data, size_t size);
    // Decrypted bytes wait inside the TLS session, where poll cannot see them.
    static bool TlsPending(const Connection& c);
    bool Flush(Connection& c, int64_t nowMs);
    void HandleDirect(Connection& c, const std::string& command, int64_t nowMs);
    void HandleProxy(Connection& c, int64_t nowMs);
    // False when the fault switches leave the command unanswered.
    bool QueueReply(Connection& c, const std::string& command, const std::string& text,
                    int64_t nowMs);
    void QueueBytes(Connection& c, const std::string& bytes, int64_t nowMs);
    void Log(const Connection& c, const std::string& text) const;
    static std::string HttpResponse(int status, const std::string& answer);

    CSimOptions m_options;
    CSimTls m_tls;
    CJobTable m_jobs;
    CCommandHandler m_handler;
    int m_iServerFd = -1;
    int m_iProxyFd = -1;
    int m_iServerPort = -1;
    int m_iProxyPort = -1;
    int64_t m_llStartMs = 0;
    int64_t m_llLoginCounter = 0;
    std::vector<std::unique_ptr<Connection>> m_conns;
};
