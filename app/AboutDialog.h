// The about box: the program's name and version beside its icon.
#pragma once

#include "platform/Dialog.h"

class CAboutDialog : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);
};
