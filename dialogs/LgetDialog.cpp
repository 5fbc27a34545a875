// The LGET dialog.
#include "dialogs/LgetDialog.h"

#include <QLineEdit>

#include "net/CommandText.h"
#include "platform/DataExchange.h"

namespace {

CSource FileTypesRefusal(EFileTypesFault fault) {
    switch (fault) {
        case EFileTypesFault::kBlank:
            return KX_TR(
                "Das Feld „Dateitypen:“ enthält ein Leerzeichen.\nDer Server trennt die Felder "
                "des LGET-Befehls an den Leerzeichen. Bitte die Dateitypen ohne Leerzeichen "
                "eingeben.");
        case EFileTypesFault::kQuote:
            return KX_TR(
                "Das Feld „Dateitypen:“ enthält ein Anführungszeichen, mit dem der Server die "
                "folgenden Felder des LGET-Befehls falsch lesen würde. Bitte entfernen.");
        case EFileTypesFault::kLineBreak:
        case EFileTypesFault::kOk:
            break;
    }
    return KX_TR(
        "Das Feld „Dateitypen:“ enthält einen Zeilenumbruch oder ein Nullzeichen, das den Befehl "
        "vorzeitig beenden würde. Bitte entfernen.");
}

}  // namespace

CLgetDialog::CLgetDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {
    KeepFieldsOnCancel();
}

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
    if (const EFileTypesFault fault = LgetFileTypesFault(m_strFileTypes);
        fault != EFileTypesFault::kOk) {
        MessageBox(FileTypesRefusal(fault), KX_TR("Error"), MB_OK | MB_ICONERROR);
        if (auto* field = Item<QLineEdit>(kIdFileTypes)) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
        return;
    }
    m_strCommand =
        LgetCommand(m_strURL, m_strFileTypes, m_iDepth, m_iTries, m_iPriority, m_strDirectory);
    EndDialog(IDOK);
}
