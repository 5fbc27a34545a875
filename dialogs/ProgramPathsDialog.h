// "Programmpfade": the FTP and telnet programs, typed or picked with "..". The main window
// fills the members before each showing and stores them after OK.
#pragma once

#include <string>

#include "platform/Dialog.h"

class IFileDialogService;

class CProgramPathsDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 130;
    static constexpr int kIdFtpProgram = 1000;
    static constexpr int kIdTelnetProgram = 1001;
    static constexpr int kIdBrowseFtp = 1002;
    static constexpr int kIdBrowseTelnet = 1003;

    CProgramPathsDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                        QWidget* parent = nullptr);

    // ".." of a row: the picked file's full path goes into that row; cancel changes nothing.
    void OnBrowseFtp();
    void OnBrowseTelnet();

    std::string m_strFtpProgram;
    std::string m_strTelnetProgram;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    void Browse(int fieldId, std::string& member);

    IFileDialogService& m_fileDialogs;
};
