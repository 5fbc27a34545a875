// QFileDialog behind the file dialog service.
#include "platform/QtFileDialogService.h"

#include <QFile>
#include <QFileDialog>

#include "platform/ProgramEnd.h"
#include "platform/Win1252.h"

// Sets up a QFileDialog from the request, runs it through CProgramEnd and passes the first
// selected path to Accepted. Request texts are converted from Windows-1252 on the way in, and the
// chosen path is returned both as file system bytes and, where possible, as Windows-1252.
CFileDialogResult CQtFileDialogService::Run(const CFileDialogRequest& request) {
    QFileDialog dialog(request.m_pOwner);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(request.m_bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The folder flag wins over the save flag; only a save may name a file that does not exist
    // yet.
    dialog.setFileMode(request.m_bFolder ? QFileDialog::Directory
                       : request.m_bSave ? QFileDialog::AnyFile
                                         : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ShowDirsOnly, request.m_bFolder);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.m_bOverwritePrompt);
    QString title = Win1252::ToQString(request.m_strTitle);
    if (title.isEmpty()) {
        title = request.m_bSave ? QStringLiteral("Speichern unter") : QStringLiteral("Öffnen");
    }
    dialog.setWindowTitle(title);
    if (!request.m_strDefaultExt.empty()) {
        dialog.setDefaultSuffix(Win1252::ToQString(request.m_strDefaultExt));
    }
    if (!request.m_strFilter.empty()) {
        dialog.setNameFilter(Win1252::ToQString(request.m_strFilter));
    }
    if (!request.m_strFileName.empty()) {
        dialog.selectFile(Win1252::ToQString(request.m_strFileName));
    }
    // Closed because the program ends counts as cancelled.
    if (CProgramEnd::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // RunModal's empty result also compares unequal to Accepted, so the program's end takes
        // this branch too.
        return {};
    }
    return Accepted(dialog.selectedFiles().constFirst());
}

CFileDialogResult CQtFileDialogService::Accepted(const QString& path) {
    CFileDialogResult result;
    result.m_bAccepted = true;
    result.m_strNativePath = QFile::encodeName(path).toStdString();
    Win1252::CEncodeResult text = Win1252::FromQString(path);
    // A path with a character outside Windows-1252 is still accepted: m_bEncodable is false,
    // m_strPath stays unset and only m_strNativePath names the file.
    result.m_bEncodable = text.ok;
    if (text.ok) {
        result.m_strPath = std::move(text.bytes);
    }
    return result;
}
