// The download options dialog.
#include "dialogs/DownloadOptionsDialog.h"

#include "dialogs/SettingsHost.h"
#include "model/Data.h"
#include "platform/DataExchange.h"

// Copies the job defaults from the main dialog into the members, which one exchange routine then
// ties to the fields. SetMainDialog has to come before DoModal; without it the load is skipped and
// the members go in as they stand.
CDownloadOptionsDialog::CDownloadOptionsDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {}

int CDownloadOptionsDialog::DoModal() {
    if (m_pMainDialog != nullptr) {
        m_pMainDialog->Data().GetDownloadOptions(m_strDownloadDir, m_iTries, m_iDownloads,
                                                 m_iPriority);
    }
    return CDialog::DoModal();
}

void CDownloadOptionsDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdDownloadDir, m_strDownloadDir);
    dx.Text(kIdPriority, m_iPriority);
    // Each range check follows the exchange of its own field, so it tests the value just moved.
    dx.MinMaxInt(m_iPriority, 1, 10);
    dx.Text(kIdTries, m_iTries);
    dx.MinMaxInt(m_iTries, 1, 100);
    dx.Text(kIdDownloads, m_iDownloads);
    dx.MinMaxInt(m_iDownloads, 1, 9);
}
