// The export dialog.
#include "dialogs/ExportDialog.h"

#include "platform/DataExchange.h"

// Maps two radio groups to indexes through the exchange; OK checks their ranges before closing.
CExportDialog::CExportDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {}

void CExportDialog::DoDataExchange(CDataExchange& dx) {
    dx.Radio(kIdAll, m_iWhich);
    dx.Radio(kIdLinkFile, m_iFormat);
}

void CExportDialog::OnOK() {
    UpdateData(true);
    // With indexes 2 and -1 the second group fails, the message appears and the dialog stays open.
    if (m_iWhich >= 0 && m_iWhich <= 2 && m_iFormat >= 0 && m_iFormat <= 1) {
        EndDialog(IDOK);
        return;
    }
    MessageBox(KX_TR("Bitte zuerst eine Auswahl treffen !"), {}, MB_OK);
}
