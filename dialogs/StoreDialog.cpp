// The Store dialog: the platform's OK and Cancel; the main window builds the command.
#include "dialogs/StoreDialog.h"

#include "platform/DataExchange.h"

CStoreDialog::CStoreDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {
    KeepFieldsOnCancel();
}

void CStoreDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdCodeInfo, m_strCodeInfo);
    dx.Text(kIdFileName, m_strFileName);
}
