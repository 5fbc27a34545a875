// The program paths dialog.
#include "dialogs/ProgramPathsDialog.h"

#include "platform/DataExchange.h"
#include "platform/FileDialogService.h"

// Edits two program paths, each typed or picked through the file dialog service. The constructor
// wires both browse buttons, and both lead to one Browse routine that learns its row from the
// field id and member passed in. A picked path goes into the member and its field at once, while
// typed text reaches the members through DoDataExchange.
CProgramPathsDialog::CProgramPathsDialog(IMessageBoxService& messageBoxes,
                                         IFileDialogService& fileDialogs, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent), m_fileDialogs(fileDialogs) {
    OnCommand(kIdBrowseFtp, [this] { OnBrowseFtp(); });
    OnCommand(kIdBrowseTelnet, [this] { OnBrowseTelnet(); });
}

void CProgramPathsDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdFtpProgram, m_strFtpProgram);
    dx.Text(kIdTelnetProgram, m_strTelnetProgram);
}

void CProgramPathsDialog::OnBrowseFtp() {
    // Id and member must be the same pair as in DoDataExchange, or a pick would show in one row
    // and be stored for the other.
    Browse(kIdFtpProgram, m_strFtpProgram);
}

void CProgramPathsDialog::OnBrowseTelnet() {
    Browse(kIdTelnetProgram, m_strTelnetProgram);
}

void CProgramPathsDialog::Browse(int fieldId, std::string& member) {
    CFileDialogRequest request;
    // Owned by this dialog, so that it opens above it rather than behind.
    request.m_pOwner = this;
    request.m_bSave = false;
    request.m_bOverwritePrompt = true;
    const CFileDialogResult picked = m_fileDialogs.Run(request);
    if (!picked.m_bAccepted) {
        return;
    }
    // Refused before the assignment, so the member and its field keep their previous path.
    if (!picked.m_bEncodable) {
        MessageBox(KX_TR("Der Pfad der gewählten Datei enthält Zeichen, die nicht gespeichert "
                         "werden können.\nBitte wählen Sie eine Datei, deren Pfad nur "
                         "westeuropäische Zeichen enthält, oder geben Sie den Befehl von Hand "
                         "ein."),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    member = picked.m_strPath;
    // Only this row's field: what the user typed into the other one stays.
    SetDlgItemText(fieldId, member);
}
