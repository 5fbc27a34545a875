// Message boxes go through this service, so tests can put a recorder with scripted answers in
// the place of the real boxes. Texts are Windows-1252 bytes, like every text of the program.
#pragma once

#include <string>

#include "platform/WinIds.h"

class QWidget;

struct CMessageBoxRequest {
    QWidget* m_pOwner = nullptr;
    std::string m_strText;
    std::string m_strTitle;    // never empty when it reaches Show
    unsigned m_uType = MB_OK;  // one MB_ button set | at most one MB_ICON | MB_DEFBUTTON2
};

class IMessageBoxService {
public:
    virtual ~IMessageBoxService();

    // Shows a modal box and returns the button chosen (IDOK, IDYES, ...); closing the box
    // counts as its Cancel or No (or OK when it has only OK). A box built without a title
    // carries the application's name.
    int MessageBox(QWidget* owner, const std::string& text, const std::string& title = {},
                   unsigned type = MB_OK);

    // The title of boxes built without one.
    static std::string ApplicationName();
    // What closing a box of this type answers, as Escape does: Cancel or No, Abort for
    // Abort/Retry/Ignore, OK when OK is its only button. Also the answer of a box that the
    // program's end closed, or that opens while the program is ending.
    static int ClosedAnswer(unsigned type);
    // What Enter answers: the first button of the set, or its second with MB_DEFBUTTON2.
    static int DefaultAnswer(unsigned type);

protected:
    virtual int Show(const CMessageBoxRequest& request) = 0;
};
