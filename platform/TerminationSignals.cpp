// Self-pipe for the termination signals: the handler only writes one byte, the event loop
// reads it and emits the Qt signal.
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

std::atomic<int> s_writeFd{-1};
struct sigaction s_previous[kSignalCount];

// Only async-signal-safe calls here: write() and errno.
void OnSignal(int signalNumber) {
    const int savedErrno = errno;
    const int fd = s_writeFd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a wake-up, so a failed write loses nothing.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

CTerminationSignals::CTerminationSignals(QObject* parent) : QObject(parent) {
    if (s_writeFd.load() >= 0) {
        return;  // another instance owns the handlers
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        return;
    }
    m_readFd = fds[0];
    s_writeFd.store(fds[1]);

    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &CTerminationSignals::OnPipeReadable);

    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    // Restart interrupted system calls, so a signal does not make some read fail.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &action, &s_previous[i]);
    }

    // The desktop session ends: the session manager asks us to save; closing the window
    // does that and ends the program.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(
            app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit TerminationRequested(); }, Qt::DirectConnection);
    }
    m_bInstalled = true;
}

CTerminationSignals::~CTerminationSignals() {
    if (!m_bInstalled) {
        return;
    }
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &s_previous[i], nullptr);
    }
    m_notifier.reset();
    const int writeFd = s_writeFd.exchange(-1);
    ::close(writeFd);
    ::close(m_readFd);
}

void CTerminationSignals::OnPipeReadable() {
    // Several signals that arrived together make one request.
    unsigned char buffer[64];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        break;
    }
    if (any) {
        emit TerminationRequested();
    }
}
