// What makes the main window a desktop program beyond its template: "Auto-Update" in the
// control bar, the desktop notices for finished downloads, and the window's size and place
// kept for the next start. The choices live in the user's configuration, not in data.ini.
#include <QCheckBox>
#include <QHideEvent>

#include <vector>

#include "app/AutoUpdate.h"
#include "app/FinishNotices.h"
#include "app/LinkListModel.h"
#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/UserPreferences.h"
#include "platform/ListCtrl.h"

using namespace MainDialogIds;

void CMainDialog::RouteDesktopCommands() {
    m_preferences = std::make_unique<CUserPreferences>();
    m_autoUpdate = std::make_unique<CAutoUpdate>(
        [this] {
            // Only a direct login: in proxy mode every answer opens a box.
            if (!m_connection.IsLoggedIn() || m_connection.m_bViaProxy || m_data.IsProxy()) {
                return CAutoUpdate::EConnection::Unavailable;
            }
            if (m_connection.m_bBusy || m_connection.m_bTransmitting) {
                return CAutoUpdate::EConnection::Busy;
            }
            return CAutoUpdate::EConnection::Idle;
        },
        [this] { OnUpdateButton(); });
    OnCommand(kIdAutoUpdate, [this] { OnAutoUpdateCheck(); });
}

void CMainDialog::RestoreDesktopState() {
    // The first start keeps the template's size.
    const QByteArray geometry = m_preferences->MainWindowGeometry();
    if (!geometry.isEmpty()) {
        restoreGeometry(geometry);
    }
    if (auto* box = Item<QCheckBox>(kIdAutoUpdate)) {
        box->setChecked(m_preferences->AutoUpdate());
        m_autoUpdate->SetEnabled(box->isChecked());
    }
    SetUpRecentMenu();
    SetUpTrayChoice();
}

void CMainDialog::OnAutoUpdateCheck() {
    auto* box = Item<QCheckBox>(kIdAutoUpdate);
    if (box == nullptr) {
        return;
    }
    m_preferences->SetAutoUpdate(box->isChecked());
    m_autoUpdate->SetEnabled(box->isChecked());
}

void CMainDialog::SetNotifier(INotifier* notifier) {
    m_finishNotices.reset();
    if (notifier != nullptr) {
        m_finishNotices = std::make_unique<CFinishNotices>(
            *notifier, [this] { return m_connection.m_bTransmitting; });
    }
}

void CMainDialog::LinkFinished(CLink& link) {
    if (m_finishNotices != nullptr) {
        m_finishNotices->LinkFinished(link);
    }
}

std::vector<int> CMainDialog::ListColumnWidths(int listWidth) {
    const auto widths = CLinkListModel::ColumnWidths(listWidth);
    return std::vector<int>(widths.begin(), widths.end());
}

void CMainDialog::hideEvent(QHideEvent* event) {
    CDialog::hideEvent(event);
    // The window's own hiding is its end, unless it goes into the notification area; a
    // minimised window is hidden by the window system.
    if (!event->spontaneous() && !m_bInTray) {
        m_preferences->SetMainWindowGeometry(saveGeometry());
        m_autoUpdate->SetEnabled(false);
    }
}
