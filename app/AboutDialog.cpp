// The about box is its template alone: no members, no exchange, no handlers.
#include "app/AboutDialog.h"

CAboutDialog::CAboutDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(100, messageBoxes, parent) {}
