// The hand-over socket: both sides.
#include "platform/HandOver.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "model/Stores.h"

namespace {

const QByteArray kMagic = QByteArrayLiteral("KAVEX-HANDOVER 1\n");
constexpr int kLengthBytes = 4;

QString SystemError(int error) {
    return QString::fromLocal8Bit(SystemErrorText(error).c_str());
}

// `path` as a folder of this user's that no one else may enter, made when missing. With
// `strict`, one that others may enter (or that is not ours) is refused; otherwise it is
// closed to them.
bool PrivateFolder(const QString& path, bool strict, QString& error) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("„%1“ kann nicht angelegt werden: %2").arg(path, SystemError(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        error = QStringLiteral("„%1“: %2").arg(path, SystemError(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        error = QStringLiteral("„%1“ ist kein Ordner dieses Benutzers.").arg(path);
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        if (strict) {
            error = QStringLiteral("„%1“ ist für andere Benutzer offen.").arg(path);
            return false;
        }
        ::chmod(native.constData(), 0700);
    }
    return true;
}

QByteArray Encode(const CHandOver& request) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << request.m_urls;
    }
    QByteArray bytes = kMagic;
    const quint32 n = static_cast<quint32>(payload.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((n >> shift) & 0xFF));
    bytes += payload;
    return bytes;
}

// How much of `buffer` a whole request takes: 0 while it is incomplete, -1 when it is none.
qint64 RequestSize(const QByteArray& buffer) {
    const qint64 head = kMagic.size() + kLengthBytes;
    if (buffer.size() < kMagic.size()) {
        return kMagic.startsWith(buffer) ? 0 : -1;
    }
    if (!buffer.startsWith(kMagic)) return -1;
    if (buffer.size() < head) return 0;
    quint32 n = 0;
    for (int i = 0; i < kLengthBytes; ++i) {
        n = (n << 8) | static_cast<unsigned char>(buffer.at(kMagic.size() + i));
    }
    if (n > CHandOverServer::kMaxRequestBytes) return -1;
    return buffer.size() >= head + n ? head + n : 0;
}

bool Decode(const QByteArray& buffer, CHandOver& request) {
    const qint64 head = kMagic.size() + kLengthBytes;
    QDataStream in(buffer.mid(head));
    in.setVersion(QDataStream::Qt_6_0);
    in >> request.m_urls;
    return in.status() == QDataStream::Ok;
}

}  // namespace

namespace HandOver {

bool RuntimeFolder(QString& folder, QString& error) {
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString xdgError;
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg) && QFileInfo(xdg).isDir()) {
        // The folder is the user's own by its definition; ours inside it is made private.
        folder = QDir::cleanPath(xdg) + QStringLiteral("/kavex-client");
        if (PrivateFolder(folder, false, xdgError)) return true;
    }
    // The temporary folder is everyone's: a folder there that someone else made first, or
    // opened to others, would let them see or answer the hand-over, so it is refused.
    folder = QDir::cleanPath(QDir::tempPath()) +
             QStringLiteral("/kavex-client-%1").arg(static_cast<qulonglong>(::getuid()));
    if (PrivateFolder(folder, true, error)) return true;
    if (!xdgError.isEmpty()) error = xdgError + QLatin1Char(' ') + error;
    folder.clear();
    return false;
}

QString PathFor(const QString& runtimeFolder, const QString& canonicalFolder,
                const QString& suffix) {
    const QByteArray hash =
        QCryptographicHash::hash(QFile::encodeName(canonicalFolder), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return runtimeFolder + QLatin1Char('/') + QString::fromLatin1(hash) + suffix;
}

ESent Send(const QString& socketPath, const CHandOver& request, int boundMs) {
    QDeadlineTimer deadline(boundMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))) {
        return ESent::kNoServer;
    }
    socket.write(Encode(request));
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(static_cast<int>(
                                         qMax<qint64>(1, deadline.remainingTime())))) {
            return socket.state() == QLocalSocket::ConnectedState ? ESent::kNoAnswer
                                                                  : ESent::kNoServer;
        }
    }
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (socket.bytesAvailable() == 0) {
            if (deadline.hasExpired() || !socket.waitForReadyRead(static_cast<int>(
                                             qMax<qint64>(1, deadline.remainingTime())))) {
                // A client that closed without a word is ending, or has just ended.
                return socket.state() == QLocalSocket::ConnectedState ? ESent::kNoAnswer
                                                                      : ESent::kLater;
            }
        }
        answer += socket.read(64);
        if (answer.size() > 64) return ESent::kNoAnswer;
    }
    if (answer.startsWith("OK\n")) return ESent::kTaken;
    return ESent::kLater;
}

}  // namespace HandOver

CHandOverServer::CHandOverServer(QObject* parent) : QObject(parent) {}

CHandOverServer::~CHandOverServer() {
    m_handler = nullptr;
    if (m_pServer != nullptr) m_pServer->close();
}

bool CHandOverServer::Listen(const QString& socketPath, QString& error) {
    m_pServer = new QLocalServer(this);
    // Only this user may connect; the folder is closed to others already.
    m_pServer->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath);
    if (!m_pServer->listen(socketPath)) {
        error = m_pServer->errorString();
        delete m_pServer;
        m_pServer = nullptr;
        return false;
    }
    m_strPath = socketPath;
    connect(m_pServer, &QLocalServer::newConnection, this, [this] { OnNewConnection(); });
    return true;
}

void CHandOverServer::SetHandler(Handler handler) {
    m_handler = std::move(handler);
}

void CHandOverServer::OnNewConnection() {
    while (QLocalSocket* socket = m_pServer->nextPendingConnection()) {
        socket->setParent(this);
        CPeer& peer = m_peers[socket];
        peer.m_pIncomplete = new QTimer(socket);
        peer.m_pIncomplete->setSingleShot(true);
        connect(peer.m_pIncomplete, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        peer.m_pIncomplete->start(kIncompleteMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
        // A sender that gave up takes its request along: it has said it failed.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
        OnReadable(socket);
    }
}

void CHandOverServer::OnReadable(QLocalSocket* socket) {
    const auto it = m_peers.find(socket);
    if (it == m_peers.end() || it->second.m_bComplete) return;
    CPeer& peer = it->second;
    peer.m_buffer += socket->readAll();
    const qint64 size = RequestSize(peer.m_buffer);
    if (size < 0) {
        Drop(socket);
        return;
    }
    if (size == 0) return;
    if (!Decode(peer.m_buffer.left(size), peer.m_request)) {
        Drop(socket);
        return;
    }
    peer.m_bComplete = true;
    peer.m_buffer.clear();
    peer.m_pIncomplete->stop();
    Offer(socket);
}

void CHandOverServer::Offer(QLocalSocket* socket) {
    const auto it = m_peers.find(socket);
    if (it == m_peers.end() || !it->second.m_bComplete || !m_handler) return;
    // The handler may open a box, whose loop takes further connections and may end this one:
    // the request is the handler's copy, the socket is looked up again afterwards.
    const CHandOver request = it->second.m_request;
    QPointer<QLocalSocket> alive(socket);
    const Handler handler = m_handler;
    const EAnswer answer = handler(request);
    if (answer == EAnswer::kNotYet) return;
    if (alive.isNull() || m_peers.find(socket) == m_peers.end()) return;
    m_peers.erase(socket);
    socket->disconnect(this);
    socket->write(answer == EAnswer::kTaken ? QByteArrayLiteral("OK\n")
                                            : QByteArrayLiteral("LATER\n"));
    socket->disconnectFromServer();  // after what is written has gone out
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->state() == QLocalSocket::UnconnectedState) socket->deleteLater();
}

void CHandOverServer::RetryWaiting() {
    std::vector<QLocalSocket*> waiting;
    for (const auto& [socket, peer] : m_peers) {
        if (peer.m_bComplete) waiting.push_back(socket);
    }
    for (QLocalSocket* socket : waiting) Offer(socket);
}

void CHandOverServer::Drop(QLocalSocket* socket) {
    if (m_peers.erase(socket) == 0) return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
