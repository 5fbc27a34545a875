// The icon in the notification area and its menu.
#include "app/TrayIcon.h"

#include <QAction>
#include <QIcon>

#include "platform/Translation.h"

// `window` becomes the menu's parent, yet the menu is a member here: this object must be destroyed
// before the window, which would otherwise delete a menu it did not allocate.
CTrayIcon::CTrayIcon(const QIcon& icon, std::function<CLinkCounts()> counts, QWidget* window)
    : m_counts(std::move(counts)), m_menu(window), m_icon(icon) {
    // The counts are lines to read, not commands.
    m_pRunning = m_menu.addAction(QString());
    m_pFinished = m_menu.addAction(QString());
    m_pFailed = m_menu.addAction(QString());
    for (QAction* line : {m_pRunning, m_pFinished, m_pFailed}) line->setEnabled(false);
    m_menu.addSeparator();
    connect(m_menu.addAction(Translation::Text(KX_TR("Fenster zeigen"))), &QAction::triggered, this,
            &CTrayIcon::ShowWindowRequested);
    connect(m_menu.addAction(Translation::Text(KX_TR("Link aus der Zwischenablage hinzufügen"))),
            &QAction::triggered, this, &CTrayIcon::ClipboardLinkRequested);
    m_menu.addSeparator();
    connect(m_menu.addAction(Translation::Text(KX_TR("Beenden"))), &QAction::triggered, this,
            &CTrayIcon::ExitRequested);
    // The counts are fetched when the menu is about to open, so the list need not report its
    // changes here.
    connect(&m_menu, &QMenu::aboutToShow, this, &CTrayIcon::RefreshCounts);
    // Gives the entries their texts before the first opening. `counts` is therefore called during
    // construction and must already work by then.
    RefreshCounts();
    m_icon.setContextMenu(&m_menu);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A middle click or a request for the context menu does not count as a click on
                // the icon.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    emit Clicked();
                }
            });
}

CTrayIcon::~CTrayIcon() {
    // The icon goes first and then lets go of the menu, so it cannot open one that is being
    // destroyed.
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
    // Records what was asked for: IsShown is true after Show even where the desktop has no
    // notification area.
    m_bShown = true;
    m_icon.show();
}

void CTrayIcon::Hide() {
    m_bShown = false;
    m_icon.hide();
}

void CTrayIcon::RefreshCounts() {
    // One snapshot serves all three lines, so they agree with each other. Without a function,
    // default counts are shown.
    const CLinkCounts c = m_counts ? m_counts() : CLinkCounts();
    // Qt's own %1 takes the count: a QString form of the marked text's placeholder.
    m_pRunning->setText(Translation::Text(KX_TR("Laufend: %1")).arg(c.Of(ELinkClass::kRunning)));
    m_pFinished->setText(Translation::Text(KX_TR("Fertig: %1")).arg(c.Of(ELinkClass::kFinished)));
    m_pFailed->setText(
        Translation::Text(KX_TR("Fehlgeschlagen: %1")).arg(c.Of(ELinkClass::kFailed)));
}
