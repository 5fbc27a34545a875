// The LGET dialog.
#include "dialogs/LgetDialog.h"

#include <QLineEdit>

#include "net/CommandText.h"
#include "platform/DataExchange.h"

namespace {

// Windows-1252: \x84 and \x93 are the German quotes, \xE4 a-umlaut, \xFC u-umlaut.
const char* FileTypesRefusal(EFileTypesFault fault) {
    switch (fault) {
        case EFileTypesFault::kBlank:
            // The literal is split after \x84 because a hex escape takes in every hex digit that
            // follows, and the D of "Dateitypen" is one.
            return "Das Feld \x84"
                   "Dateitypen:\x93 enth\xE4lt ein Leerzeichen.\nDer Server trennt die Felder des "
                   "LGET-Befehls an den Leerzeichen. Bitte die Dateitypen ohne Leerzeichen "
                   "eingeben.";
        case EFileTypesFault::kQuote:
            return "Das Feld \x84"
                   "Dateitypen:\x93 enth\xE4lt ein Anf\xFChrungszeichen, mit dem der Server die "
                   "folgenden Felder des LGET-Befehls falsch lesen w\xFCrde. Bitte entfernen.";
        case EFileTypesFault::kLineBreak:
        case EFileTypesFault::kOk:
            break;
    }
    // Shared by kLineBreak, kOk and any value outside the enum's names, so the result is never
    // null. OnOK calls this only with a real fault.
    return "Das Feld \x84"
           "Dateitypen:\x93 enth\xE4lt einen Zeilenumbruch oder ein Nullzeichen, das den Befehl "
           "vorzeitig beenden w\xFCrde. Bitte entfernen.";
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
    // A failed exchange leaves the dialog open and m_strCommand as the last successful OK left it.
    if (!UpdateData(true)) return;
    if (m_strURL.empty()) {
        MessageBox("Bitte Url eingeben!", {}, MB_OK);
        return;
    }
    // Must precede building the command: a value such as "a b" would count as two fields and shift
    // those behind it.
    if (const EFileTypesFault fault = LgetFileTypesFault(m_strFileTypes);
        fault != EFileTypesFault::kOk) {
        MessageBox(FileTypesRefusal(fault), "Error", MB_OK | MB_ICONERROR);
        // Puts the user on the refused entry with its text selected, so typing replaces it.
        if (auto* field = Item<QLineEdit>(kIdFileTypes)) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
        return;
    }
    // Set before EndDialog, so the command is ready once the caller sees IDOK.
    m_strCommand =
        LgetCommand(m_strURL, m_strFileTypes, m_iDepth, m_iTries, m_iPriority, m_strDirectory);
    EndDialog(IDOK);
}
