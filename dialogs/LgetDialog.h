// "LGET": a recursive download request for the server. Built once by the main window and
// filled by nothing but the user, so each showing keeps what was entered the last time, also
// when that showing ended with Abbrechen.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CLgetDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 136;
    static constexpr int kIdDirectory = 1004;
    static constexpr int kIdPriority = 1007;
    static constexpr int kIdURL = 1030;
    static constexpr int kIdFileTypes = 1031;
    static constexpr int kIdTries = 1032;
    static constexpr int kIdDepth = 1033;

    explicit CLgetDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    // The fields, in the order of the exchange.
    std::string m_strDirectory;
    int m_iPriority = 0;
    int m_iTries = 0;
    std::string m_strFileTypes;
    std::string m_strURL;
    int m_iDepth = 0;
    // The command built by the last OK; kept after it was sent.
    std::string m_strCommand;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // Builds m_strCommand and ends with OK; an empty URL is asked for, and file types that
    // would shift the command's fields are refused; the dialog then stays.
    void OnOK() override;
};
