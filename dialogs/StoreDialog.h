// "Store": the file name and code information of a STORE command. Built once by the main
// window, so each showing keeps what was entered the last time, also when that showing ended
// with Abbrechen.
#pragma once

#include <string>

#include "platform/Dialog.h"

class CStoreDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 138;
    static constexpr int kIdCodeInfo = 1035;
    static constexpr int kIdFileName = 1036;

    explicit CStoreDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    // The fields, in the order of the exchange.
    std::string m_strCodeInfo;
    std::string m_strFileName;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
