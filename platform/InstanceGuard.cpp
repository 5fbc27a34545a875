// The claim on the start folder.
#include "platform/InstanceGuard.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <string>

namespace {

// Between two tries while the running client is starting (not listening yet) or ending.
constexpr unsigned long kRetryPauseMs = 100;

// The number appears only when it is above zero; else the empty text closes the gap in the
// message. Pid 4711 gives " (Prozess 4711)", with its own leading blank.
QString Holder(const CFolderLock& lock) {
    return lock.HolderPid() > 0 ? QStringLiteral(" (Prozess %1)").arg(lock.HolderPid()) : QString();
}

}  // namespace

CInstanceGuard::CInstanceGuard() = default;
CInstanceGuard::~CInstanceGuard() = default;

// Each round tries the lock first and turns to the socket only when another client holds it. The
// lock and the server sit in members, so they outlast the call.
CInstanceGuard::COutcome CInstanceGuard::Claim(const QString& canonicalFolder,
                                               const CHandOver& request, int boundMs) {
    COutcome outcome;
    QString runtime;
    QString runtimeError;
    const bool haveRuntime = HandOver::RuntimeFolder(runtime, runtimeError);
    const QString socketPath =
        haveRuntime ? HandOver::PathFor(runtime, canonicalFolder, QStringLiteral(".sock"))
                    : QString();
    std::string lockPath =
        QFile::encodeName(canonicalFolder + QLatin1Char('/') + QLatin1String(kLockFileName))
            .toStdString();
    bool besideSocket = false;
    QString warning;
    // One deadline for all rounds: each Send gets only what is left, not the full bound again.
    // Even a bound of 0 gets one try at the lock.
    const QDeadlineTimer deadline(boundMs);

    for (;;) {
        std::string error;
        const CFolderLock::EResult taken = m_lock.TryTake(lockPath, error);
        if (taken == CFolderLock::EResult::kUnavailable) {
            const QString why = QString::fromLocal8Bit(error.c_str());
            // The file beside the socket is the last resort: if that cannot be locked either, or
            // there is no folder for it, the claim fails.
            if (besideSocket || !haveRuntime) {
                // The arguments go in with one call, so a "%2" inside the folder's path stays as
                // it is. An empty runtimeError would leave a blank at the end, which trimmed
                // removes.
                outcome.m_strMessage =
                    QStringLiteral(
                        "Der Ordner „%1“ lässt sich nicht sperren (%2), so dass dort "
                        "ein zweiter Kavex Client schreiben könnte. %3")
                        .arg(canonicalFolder, why, runtimeError)
                        .trimmed();
                return outcome;
            }
            // From here on every round uses the replacement file, and the flag stops a second
            // switch.
            besideSocket = true;
            lockPath = QFile::encodeName(
                           HandOver::PathFor(runtime, canonicalFolder, QStringLiteral(".lock")))
                           .toStdString();
            warning = QStringLiteral(
                          "Der Ordner „%1“ lässt sich nicht sperren (%2); nur ein weiterer Kavex "
                          "Client dieses Benutzers auf diesem Rechner wird dort abgewiesen.")
                          .arg(canonicalFolder, why);
            continue;
        }
        if (taken == CFolderLock::EResult::kTaken) {
            outcome.m_eClaim = EClaim::kFirst;
            QString listenError = runtimeError;
            if (haveRuntime) {
                m_server = std::make_unique<CHandOverServer>();
                // Only after the lock is taken, because Listen replaces a socket it finds there.
                // When it fails the claim still stands, but without a server.
                if (!m_server->Listen(socketPath, listenError)) m_server.reset();
            }
            if (!m_server) {
                warning += (warning.isEmpty() ? QString() : QStringLiteral(" ")) +
                           QStringLiteral(
                               "Weitere Aufrufe können diesem Client keine Links "
                               "übergeben: %1")
                               .arg(listenError);
            }
            outcome.m_strMessage = warning;
            return outcome;
        }
        // Held by another client: it gets the links.
        if (haveRuntime) {
            // When the pause ran past the deadline, remainingTime is 0 and becomes 1 ms, so Send
            // still gets a last short try.
            const int left = static_cast<int>(qMax<qint64>(1, deadline.remainingTime()));
            if (HandOver::Send(socketPath, request, left) == HandOver::ESent::kTaken) {
                outcome.m_eClaim = EClaim::kHandedOver;
                return outcome;
            }
        }
        // Without a runtime folder there is no socket to reach the holder through, so the claim
        // fails at once instead of waiting.
        if (!haveRuntime || deadline.hasExpired()) {
            const QString links = request.m_urls.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" Die Links wurden nicht übergeben.");
            outcome.m_strMessage =
                haveRuntime ? QStringLiteral(
                                  "Im Ordner „%1“ läuft schon ein Kavex Client%2, der nicht "
                                  "antwortet.%3")
                                  .arg(canonicalFolder, Holder(m_lock), links)
                            : QStringLiteral(
                                  "Im Ordner „%1“ läuft schon ein Kavex Client%2, der nicht "
                                  "erreichbar ist: %3%4")
                                  .arg(canonicalFolder, Holder(m_lock), runtimeError, links);
            return outcome;
        }
        // The next round begins with the lock again, so if the holder has ended by then, this
        // process becomes the first.
        QThread::msleep(kRetryPauseMs);
    }
}
