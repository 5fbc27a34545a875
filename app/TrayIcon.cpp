// The icon in the notification area and its menu.
#include "app/TrayIcon.h"

#include <QAction>
#include <QIcon>

CTrayIcon::CCounts CTrayIcon::Count(const CLinkArray& links) {
    CCounts counts;
    std::string url;
    for (const auto& link : links) {
        switch (link->GetURL(url)) {
            case 1:
                ++counts.m_nRunning;
                break;
            case 2:
                ++counts.m_nFinished;
                break;
            case 3:
                ++counts.m_nFailed;
                break;
            default:
                // "reget": the server runs it again.
                if (link->m_strStatus == "reget") ++counts.m_nRunning;
                break;
        }
    }
    return counts;
}

CTrayIcon::CTrayIcon(const QIcon& icon, std::function<CCounts()> counts, QWidget* window)
    : m_counts(std::move(counts)), m_menu(window), m_icon(icon) {
    // The counts are lines to read, not commands.
    m_pRunning = m_menu.addAction(QString());
    m_pFinished = m_menu.addAction(QString());
    m_pFailed = m_menu.addAction(QString());
    for (QAction* line : {m_pRunning, m_pFinished, m_pFailed}) line->setEnabled(false);
    m_menu.addSeparator();
    connect(m_menu.addAction(QStringLiteral("Fenster zeigen")), &QAction::triggered, this,
            &CTrayIcon::ShowWindowRequested);
    connect(m_menu.addAction(QStringLiteral("Link aus der Zwischenablage hinzufügen")),
            &QAction::triggered, this, &CTrayIcon::ClipboardLinkRequested);
    m_menu.addSeparator();
    connect(m_menu.addAction(QStringLiteral("Beenden")), &QAction::triggered, this,
            &CTrayIcon::ExitRequested);
    connect(&m_menu, &QMenu::aboutToShow, this, &CTrayIcon::RefreshCounts);
    RefreshCounts();
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    emit Clicked();
                }
            });
}

CTrayIcon::~CTrayIcon() {
    m_icon.hide();
    m_icon.setContextMenu(nullptr);
}

bool CTrayIcon::DesktopHasTray() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void CTrayIcon::SetToolTip(const QString& text) {
    m_icon.setToolTip(text);
}

void CTrayIcon::Show() {
    m_bShown = true;
    m_icon.show();
}

void CTrayIcon::Hide() {
    m_bShown = false;
    m_icon.hide();
}

void CTrayIcon::RefreshCounts() {
    const CCounts c = m_counts ? m_counts() : CCounts();
    m_pRunning->setText(QStringLiteral("Laufend: %1").arg(c.m_nRunning));
    m_pFinished->setText(QStringLiteral("Fertig: %1").arg(c.m_nFinished));
    m_pFailed->setText(QStringLiteral("Fehlgeschlagen: %1").arg(c.m_nFailed));
}
