// Notices through the desktop's notification service (org.freedesktop.Notifications on the
// session bus), under the application's display name and with the icon of its menu entry
// (QGuiApplication::desktopFileName). Every call is asynchronous, so a slow or missing
// service never holds up the window; without a bus or a service nothing happens and
// nothing is printed.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <deque>

#include "platform/Notifier.h"

class CDesktopNotifier : public QObject, public INotifier {
    Q_OBJECT

public:
    // The service's well-known name, object and interface.
    static const char* const kService;
    static const char* const kPath;
    static const char* const kInterface;
    // Notices that wait for the service's first answer; later ones are dropped.
    static constexpr std::size_t kMaxWaiting = 8;

    explicit CDesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);

    void Notify(const CDesktopNotice& notice) override;

private:
    // The service says whether it reads markup in the body; until it has answered, notices
    // wait, since a text shown as markup must have its '<' and '&' escaped and one shown
    // plainly must not.
    void AskCapabilities();
    void Send(const CDesktopNotice& notice);

    enum class ECapabilities { Unknown, Asking, Known };
    QDBusConnection m_bus;
    ECapabilities m_eCapabilities = ECapabilities::Unknown;
    bool m_bMarkup = false;
    std::deque<CDesktopNotice> m_waiting;
};
