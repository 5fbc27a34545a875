// "Exportieren": which links an export takes and which format it writes. Built once by the
// main window, so every showing after the first shows the last choice.
#pragma once

#include "platform/Dialog.h"

class CExportDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 135;
    static constexpr int kIdAll = 1025;       // first of "alle", "lokale", "Fehlerbehaftete"
    static constexpr int kIdLinkFile = 1028;  // first of "Link - File", "HTML - File"

    explicit CExportDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    // The index of the ticked button in each group, -1 when none is.
    int m_iWhich = -1;
    int m_iFormat = -1;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // Ends with OK only when a button of each group is ticked.
    void OnOK() override;
};
