// Notices over D-Bus, through the desktop's notification service (org.freedesktop.Notifications).
#include "platform/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

#include "platform/Translation.h"
#include "platform/Win1252.h"

const char* const CDesktopNotifier::kService = "org.freedesktop.Notifications";
const char* const CDesktopNotifier::kPath = "/org/freedesktop/Notifications";
const char* const CDesktopNotifier::kInterface = "org.freedesktop.Notifications";

namespace {
// A service that does not answer within this long is taken as absent for this notice.
constexpr int kCallTimeoutMs = 5000;
}  // namespace

CDesktopNotifier::CDesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)) {}

void CDesktopNotifier::Notify(const CDesktopNotice& notice) {
    if (!m_bus.isConnected()) {
        return;
    }
    if (m_eCapabilities == ECapabilities::Known) {
        Send(notice);
        return;
    }
    if (m_waiting.size() < kMaxWaiting) {
        m_waiting.push_back(notice);
    }
    if (m_eCapabilities == ECapabilities::Unknown) {
        AskCapabilities();
    }
}

void CDesktopNotifier::AskCapabilities() {
    m_eCapabilities = ECapabilities::Asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QLatin1String(kService), QLatin1String(kPath), QLatin1String(kInterface),
        QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<QStringList> reply = *w;
        w->deleteLater();
        if (reply.isError()) {
            // No service (or none that answers): what waited is dropped, and the
            // next notice asks again, as a service may have started meanwhile.
            m_eCapabilities = ECapabilities::Unknown;
            m_waiting.clear();
            return;
        }
        m_eCapabilities = ECapabilities::Known;
        m_bMarkup = reply.value().contains(QStringLiteral("body-markup"));
        std::deque<CDesktopNotice> waiting;
        waiting.swap(m_waiting);
        for (const CDesktopNotice& n : waiting) {
            Send(n);
        }
    });
}

void CDesktopNotifier::Send(const CDesktopNotice& notice) {
    // File names and error texts come from the server: shown as markup, they must read as
    // the text they are.
    const QString plain = Translation::Text(notice.m_body);
    const QString body = m_bMarkup ? plain.toHtmlEscaped() : plain;
    // The program's menu entry, whose icon is named as it is.
    const QString entry = QGuiApplication::desktopFileName();
    QVariantMap hints;
    if (!entry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), entry);
    }
    hints.insert(QStringLiteral("category"), notice.m_bError ? QStringLiteral("transfer.error")
                                                             : QStringLiteral("transfer.complete"));
    QDBusMessage call =
        QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    call << QGuiApplication::applicationDisplayName() << 0u << entry
         << Translation::Text(notice.m_summary) << body << QStringList() << hints << -1;
    // The answer (the notice's number) is of no use here; an error answer is dropped.
    m_bus.send(call);
}
