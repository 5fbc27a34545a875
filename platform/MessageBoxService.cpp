// The part of the message box service every implementation shares.
#include "platform/MessageBoxService.h"

#include <QGuiApplication>

#include "platform/Win1252.h"

// Packs a message box call into one request for the implementation's Show, and derives from the
// type's button set what closing the box and pressing Enter answer. Both derivations are static
// and depend on the type alone, so an implementation can ask them before it shows anything.
IMessageBoxService::~IMessageBoxService() = default;

int IMessageBoxService::MessageBox(QWidget* owner, const std::string& text,
                                   const std::string& title, unsigned type) {
    CMessageBoxRequest request;
    request.m_pOwner = owner;
    request.m_strText = text;
    request.m_strTitle = title.empty() ? ApplicationName() : title;
    request.m_uType = type;
    return Show(request);
}

std::string IMessageBoxService::ApplicationName() {
    QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty()) {
        name = QStringLiteral("Kavex Client");
    }
    return Win1252::FromQStringPercentEncoded(name);
}

int IMessageBoxService::ClosedAnswer(unsigned type) {
    // The type also carries icon and default-button bits, so the mask comes first: MB_YESNO |
    // MB_ICONQUESTION is matched as MB_YESNO and gives IDNO.
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
        case MB_RETRYCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        case MB_ABORTRETRYIGNORE:
            return IDABORT;
        default:
            return IDOK;
    }
}

int IMessageBoxService::DefaultAnswer(unsigned type) {
    // Any default-button value other than MB_DEFBUTTON2 counts as the first button.
    const bool second = (type & MB_DEFMASK) == MB_DEFBUTTON2;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return second ? IDCANCEL : IDOK;
        case MB_ABORTRETRYIGNORE:
            return second ? IDRETRY : IDABORT;
        // Yes and No lead both sets: MB_YESNOCANCEL with MB_DEFBUTTON2 gives IDNO here, while
        // ClosedAnswer gives IDCANCEL.
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return second ? IDNO : IDYES;
        case MB_RETRYCANCEL:
            return second ? IDCANCEL : IDRETRY;
        default:
            return IDOK;
    }
}
