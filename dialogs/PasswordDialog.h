// "Passwort Ändern": a new password, entered twice. Every showing starts with two empty
// fields; OK closes only when both entries are the same.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CPasswordDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 133;
    static constexpr int kIdNewPassword = 1008;
    static constexpr int kIdRepeatPassword = 1009;

    explicit CPasswordDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    // Empties both members, then runs the dialog.
    int DoModal() override;

    std::string m_strNewPassword;
    std::string m_strRepeatPassword;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // Equal entries end with IDOK; different ones ask whether to try again.
    void OnOK() override;
};
