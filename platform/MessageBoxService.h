// Message boxes go through this service, so tests can put a recorder with scripted answers in
// the place of the real boxes. A box's text and title are CTexts: marked German texts
// (KX_TR) and values, shown in the user's language by the real boxes.
#pragma once

#include <string>

#include "model/Text.h"
#include "platform/WinIds.h"

class QWidget;

struct CMessageBoxRequest {
    QWidget* m_pOwner = nullptr;
    CText m_text;   // what the box says, in parts: Translation::Text shows it
    CText m_title;  // never empty when it reaches Show
    // The same in German, as the program's bytes (Windows-1252): what a German desktop shows,
    // and what records compare.
    std::string m_strText;
    std::string m_strTitle;
    unsigned m_uType = MB_OK;  // one MB_ button set | at most one MB_ICON | MB_DEFBUTTON2
};

class IMessageBoxService {
public:
    virtual ~IMessageBoxService();

    // Shows a modal box and returns the button chosen (IDOK, IDYES, ...); closing the box
    // counts as its Cancel or No (or OK when it has only OK). A box built without a title
    // carries the application's name.
    int MessageBox(QWidget* owner, const CText& text, const CText& title = {},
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
