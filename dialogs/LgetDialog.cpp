// The LGET dialog.
#include "dialogs/LgetDialog.h"

#include "net/CommandText.h"
#include "platform/DataExchange.h"

CLgetDialog::CLgetDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {}

void CLgetDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdDirectory, m_strDirectory);
    dx.Text(kIdPriority, m_iPriority);
    dx.Text(kIdTries, m_iTries);
    dx.Text(kIdFileTypes, m_strFileTypes);
    dx.Text(kIdURL, m_strURL);
    dx.Text(kIdDepth, m_iDepth);
}

void CLgetDialog::OnOK() {
    if (!UpdateData(true)) return;
    if (m_strURL.empty()) {
        MessageBox(KX_TR("Bitte Url eingeben!"), {}, MB_OK);
        return;
    }
    m_strCommand =
        LgetCommand(m_strURL, m_strFileTypes, m_iDepth, m_iTries, m_iPriority, m_strDirectory);
    EndDialog(IDOK);
}
