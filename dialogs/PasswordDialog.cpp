// The password dialog.
#include "dialogs/PasswordDialog.h"

#include "platform/DataExchange.h"

// Empties both entries before each run, reads them on OK and compares the members byte for byte. A
// mismatch either returns to empty fields or ends as a cancel.
CPasswordDialog::CPasswordDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {}

int CPasswordDialog::DoModal() {
    m_strNewPassword.clear();
    m_strRepeatPassword.clear();
    return CDialog::DoModal();
}

void CPasswordDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdNewPassword, m_strNewPassword);
    dx.Text(kIdRepeatPassword, m_strRepeatPassword);
}

void CPasswordDialog::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    // Byte for byte: letter case and blanks count.
    if (m_strNewPassword == m_strRepeatPassword) {
        EndDialog(IDOK);
        return;
    }
    if (MessageBox(KX_TR("Eingaben stimmen nicht überein.\nErneut versuchen?"), KX_TR("Error"),
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // The members are emptied first because UpdateData(false) writes them into the fields; the
        // dialog then stays open for another try.
        m_strNewPassword.clear();
        m_strRepeatPassword.clear();
        UpdateData(false);
        return;
    }
    OnCancel();
}
