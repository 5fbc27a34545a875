// How a second start in a folder reaches the client that runs there: a local (Unix domain)
// socket in the user's runtime folder, named from the folder's path with every link resolved.
// The running client listens on it; a second start sends its links there and waits for the
// answer, which comes once the links are in the list. No session bus is needed.
//
// On the socket: the line "KAVEX-HANDOVER 1\n", a 4-byte big-endian length and that many
// bytes of QDataStream (Qt 6.0 form) holding the links as a QStringList. The answer is one
// line: "OK\n" (taken; the window came to the front) or "LATER\n" (the client is ending:
// its lock is about to be free, so the sender tries again and may start in its place).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QLocalServer;
class QLocalSocket;
class QTimer;

struct CHandOver {
    QStringList m_urls;
};

namespace HandOver {

// The folder for the sockets, created (0700) when missing: $XDG_RUNTIME_DIR/kavex-client,
// or, without a usable XDG_RUNTIME_DIR, kavex-client-<uid> in the temporary folder ($TMPDIR
// or /tmp), which must then be this user's and closed to everyone else. False when neither
// can be had; `error` says why.
bool RuntimeFolder(QString& folder, QString& error);
// The file in `runtimeFolder` for the start folder `canonicalFolder`: a hash of its path (so
// that any path fits a socket's name) and `suffix` (".sock", ".lock").
QString PathFor(const QString& runtimeFolder, const QString& canonicalFolder,
                const QString& suffix);

// What became of a hand-over.
enum class ESent {
    kTaken,     // the client took the links
    kLater,     // the client is ending; try again
    kNoServer,  // nothing listens there (not yet, or no more)
    kNoAnswer,  // connected, but no answer came within the bound
};
// Sends `request` and waits for the answer, at most `boundMs`. Blocking: for the start of
// the program, before any window exists.
ESent Send(const QString& socketPath, const CHandOver& request, int boundMs);

}  // namespace HandOver

// The running client's side: takes the requests that arrive and answers each once the
// handler has taken it.
class CHandOverServer : public QObject {
    Q_OBJECT

public:
    enum class EAnswer {
        kTaken,    // the links are in the list: answer OK
        kNotYet,   // the client cannot take them yet (its stores are being read): wait
        kRefused,  // the client is ending: answer LATER
    };
    using Handler = std::function<EAnswer(const CHandOver&)>;
    // A request larger than this is dropped (the command line of one process holds less).
    static constexpr qint64 kMaxRequestBytes = 16 * 1024 * 1024;
    // A connection that has not sent a whole request within this long is dropped.
    static constexpr int kIncompleteMs = 5000;

    explicit CHandOverServer(QObject* parent = nullptr);
    ~CHandOverServer() override;

    // Listens on `socketPath`. The caller holds the folder's lock, so a socket found there
    // was left by a client that is gone and is replaced. Only this user may connect.
    bool Listen(const QString& socketPath, QString& error);
    const QString& SocketPath() const { return m_strPath; }

    // Who takes the requests; none: they wait. Requests that waited are offered again by
    // RetryWaiting.
    void SetHandler(Handler handler);
    void RetryWaiting();

private:
    struct CPeer {
        QByteArray m_buffer;
        bool m_bComplete = false;
        CHandOver m_request;
        QTimer* m_pIncomplete = nullptr;
    };
    void OnNewConnection();
    void OnReadable(QLocalSocket* socket);
    void Offer(QLocalSocket* socket);
    void Drop(QLocalSocket* socket);

    QLocalServer* m_pServer = nullptr;
    QString m_strPath;
    Handler m_handler;
    std::map<QLocalSocket*, CPeer> m_peers;
};
