// "Download - Optionen": the job defaults that every new link takes. Every showing starts
// from the stored defaults; the main window stores the members after OK.
#pragma once

#include <string>

#include "platform/Dialog.h"

class ISettingsHost;

class CDownloadOptionsDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 132;
    static constexpr int kIdDownloadDir = 1004;
    static constexpr int kIdTries = 1005;
    static constexpr int kIdDownloads = 1006;
    static constexpr int kIdPriority = 1007;

    explicit CDownloadOptionsDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    void SetMainDialog(ISettingsHost* pMainDialog) { m_pMainDialog = pMainDialog; }

    // Copies the stored defaults into the members, then runs the dialog.
    int DoModal() override;

    std::string m_strDownloadDir;
    int m_iPriority = 0;
    int m_iTries = 0;
    int m_iDownloads = 0;
    ISettingsHost* m_pMainDialog = nullptr;

protected:
    // Priority 1 to 10, tries 1 to 100, downloads 1 to 9, checked in that order.
    void DoDataExchange(CDataExchange& dx) override;
};
