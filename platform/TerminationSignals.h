// Turns the ways the system ends the program (SIGTERM, SIGINT, SIGHUP, the end of the
// desktop session) into one Qt signal on the UI thread, so the window can close as usual
// and keep the user's links.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; one instance per process (a second one installs nothing and
    // reports IsInstalled() false). Create it after the QGuiApplication.
    explicit CTerminationSignals(QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~CTerminationSignals() override;

    bool IsInstalled() const { return m_bInstalled; }

signals:
    // The system asks the program to end; connect it to the window's close request. At the
    // end of the desktop session it is emitted from within the session manager's request,
    // which expects the data saved when the slot returns (save synchronously there).
    void TerminationRequested();

private:
    void OnPipeReadable();

    bool m_bInstalled = false;
    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
