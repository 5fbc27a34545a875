// QMessageBox behind the message box service.
#include "platform/QtMessageBoxService.h"

#include <QMessageBox>

#include <optional>

#include "platform/ProgramEnd.h"
#include "platform/Win1252.h"

int CQtMessageBoxService::Show(const CMessageBoxRequest& request) {
    using B = QMessageBox::StandardButton;
    const int closed = ClosedAnswer(request.m_uType);
    QMessageBox::StandardButtons buttons = B::Ok;
    switch (request.m_uType & MB_TYPEMASK) {
        case MB_OKCANCEL:
            buttons = B::Ok | B::Cancel;
            break;
        case MB_ABORTRETRYIGNORE:
            buttons = B::Abort | B::Retry | B::Ignore;
            break;
        case MB_YESNOCANCEL:
            buttons = B::Yes | B::No | B::Cancel;
            break;
        case MB_YESNO:
            buttons = B::Yes | B::No;
            break;
        case MB_RETRYCANCEL:
            buttons = B::Retry | B::Cancel;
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
    const B escape = closed == IDCANCEL  ? B::Cancel
                     : closed == IDNO    ? B::No
                     : closed == IDABORT ? B::Abort
                                         : B::Ok;
    box.setEscapeButton(escape);
    if ((request.m_uType & MB_DEFMASK) == MB_DEFBUTTON2) {
        switch (DefaultAnswer(request.m_uType)) {
            case IDNO:
                box.setDefaultButton(B::No);
                break;
            case IDCANCEL:
                box.setDefaultButton(B::Cancel);
                break;
            case IDRETRY:
                box.setDefaultButton(B::Retry);
                break;
            default:
                break;
        }
    }
    const std::optional<int> chosen = CProgramEnd::RunModal(box);
    if (!chosen) {
        return closed;  // the program ends: as if the box had been closed
    }
    switch (*chosen) {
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
            return closed;
    }
}
