// QMessageBox behind the message box service.
#include "platform/QtMessageBoxService.h"

#include <QMessageBox>

#include "platform/Win1252.h"

int CQtMessageBoxService::Show(const CMessageBoxRequest& request) {
    using B = QMessageBox::StandardButton;
    QMessageBox::StandardButtons buttons = B::Ok;
    B escape = B::Ok;
    switch (request.m_uType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = B::Ok | B::Cancel;
            escape = B::Cancel;
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = B::Abort | B::Retry | B::Ignore;
            escape = B::Abort;
            break;
        case MB_YESNOCANCEL:
            buttons = B::Yes | B::No | B::Cancel;
            escape = B::Cancel;
            break;
        case MB_YESNO:
            buttons = B::Yes | B::No;
            escape = B::No;
            break;
        case MB_RETRYCANCEL:
            buttons = B::Retry | B::Cancel;
            escape = B::Cancel;
            break;
        default:
            break;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (request.m_uType & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONQUESTION:
            icon = QMessageBox::Question;
            break;
        case MB_ICONEXCLAMATION:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    QMessageBox box(icon, Win1252::ToQString(request.m_strTitle),
                    Win1252::ToQString(request.m_strText), buttons, request.m_pOwner);
    // Texts from the server are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setEscapeButton(escape);
    switch (box.exec()) {
        case B::Ok:
            return IDOK;
        case B::Cancel:
            return IDCANCEL;
        case B::Abort:
            return IDABORT;
        case B::Retry:
            return IDRETRY;
        case B::Ignore:
            return IDIGNORE;
        case B::Yes:
            return IDYES;
        case B::No:
            return IDNO;
        default:
            return escape == B::Ok ? IDOK : IDCANCEL;
    }
}
