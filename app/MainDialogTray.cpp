// The main window and its icon in the notification area: "Symbol im Infobereich" under
// Optionen (kept for the user, grayed on a desktop without a notification area), the icon's
// menu, and the window's close hiding it there while the icon is on.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/LinkListModel.h"
#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/TrayIcon.h"
#include "app/UiText.h"
#include "app/UserPreferences.h"
#include "model/LinkFile.h"
#include "platform/ClipboardWatcher.h"

using namespace MainDialogIds;

void CMainDialog::RouteTrayCommands() {
    m_trayAvailable = &CTrayIcon::DesktopHasTray;
    OnCommand(kCmdTrayIcon, [this] { OnTrayIconCheck(); });
}

void CMainDialog::SetTrayAvailability(std::function<bool()> available) {
    m_trayAvailable = std::move(available);
    UpdateTrayChoice();
}

void CMainDialog::SetUpTrayChoice() {
    QAction* choice = MenuAction(kCmdTrayIcon);
    if (choice == nullptr) return;
    choice->setCheckable(true);
    // A notification area can come (or go) while the client runs: the entry follows it
    // each time its menu opens.
    if (auto* menu = qobject_cast<QMenu*>(choice->parent())) {
        connect(menu, &QMenu::aboutToShow, this, [this] { UpdateTrayChoice(); });
    }
    UpdateTrayChoice();
}

bool CMainDialog::TrayAvailable() const {
    return m_trayAvailable && m_trayAvailable();
}

void CMainDialog::UpdateTrayChoice() {
    QAction* choice = MenuAction(kCmdTrayIcon);
    const bool available = TrayAvailable();
    const bool wanted = m_preferences->TrayIcon();
    if (choice != nullptr) {
        choice->setEnabled(available);
        choice->setChecked(available && wanted);
    }
    if (available && wanted) {
        ShowTrayIcon();
    } else if (m_tray != nullptr && !m_bInTray) {
        // Gone from the desktop: the icon is of no use. A window hidden in it stays hidden
        // until the icon can be seen again or a start in this folder brings it back.
        m_tray->Hide();
    }
}

void CMainDialog::OnTrayIconCheck() {
    QAction* choice = MenuAction(kCmdTrayIcon);
    if (choice == nullptr) return;
    const bool on = choice->isChecked() && TrayAvailable();
    m_preferences->SetTrayIcon(on);
    if (on) {
        ShowTrayIcon();
    } else if (m_tray != nullptr) {
        m_tray->Hide();
    }
}

void CMainDialog::ShowTrayIcon() {
    if (m_tray == nullptr) {
        m_tray = std::make_unique<CTrayIcon>(
            m_hIcon,
            // The icon may come before the list's model, while the window is being built.
            [this] { return m_listModel ? m_listModel->Counts() : CLinkCounts(); }, this);
        connect(m_tray.get(), &CTrayIcon::ShowWindowRequested, this, [this] { BringToFront(); });
        connect(m_tray.get(), &CTrayIcon::ClipboardLinkRequested, this,
                [this] { OnClipboardLinkFromTray(); });
        connect(m_tray.get(), &CTrayIcon::ExitRequested, this, [this] {
            ShowFromTray();  // a box the save may show belongs to a window the user sees
            OnExit();
        });
        connect(m_tray.get(), &CTrayIcon::Clicked, this, [this] {
            if (m_bInTray || !isActiveWindow()) {
                BringToFront();
            } else {
                HideToTray();
            }
        });
    }
    m_tray->SetToolTip(m_strWindowTitle.isEmpty() ? windowTitle() : m_strWindowTitle);
    m_tray->Show();
}

bool CMainDialog::TrayIconShown() const {
    return m_tray != nullptr && m_tray->IsShown();
}

void CMainDialog::HideToTray() {
    if (!TrayIconShown() || m_eLife != ELife::kRunning) return;
    m_bInTray = true;
    // QWidget's own hiding: QDialog's would end the modal run, which is the program's.
    QWidget::setVisible(false);
}

void CMainDialog::ShowFromTray() {
    if (!m_bInTray) return;
    m_bInTray = false;
    show();
}

void CMainDialog::OnClipboardLinkFromTray() {
    std::string text = m_clipboard->ReadNow();
    if (m_bClipboard) {
        m_strClipboard = text;  // the capture has seen this text now: it adds it no second time
    }
    if (!HasLinkPrefix(text)) {
        MessageBox(KX_TR("Die Zwischenablage enthält keinen Link: übernommen werden nur Texte, "
                         "die mit http:// oder ftp:// beginnen."),
                   KX_TR("Info"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    TakeLinks({std::move(text)});
}
