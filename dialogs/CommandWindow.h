// The command window: the user types raw commands for the server or a URL for a new link,
// and reads every reply since the program started. Modeless, built hidden, closed by hiding.
#pragma once

#include "platform/Dialog.h"

#include <string>

class ICommandWindowHost;
class QPlainTextEdit;

class CCommandWindow : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 134;
    static constexpr int kIdInput = 1009;
    static constexpr int kIdOutgoing = 1010;
    static constexpr int kIdIncoming = 1011;
    static constexpr int kIdGet = 1012;
    static constexpr int kIdSend = 1013;

    explicit CCommandWindow(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    void SetMainDialog(ICommandWindowHost* pMainDialog) { m_pMainDialog = pMainDialog; }

    // Builds the window without showing it (once; later calls do nothing more).
    bool CreateHidden();
    // Shows the window where it was last and brings it to the front.
    void ShowWindow();

    // Adds the reply and a line break to the incoming pane, also while the window is
    // hidden. Appends to the pane only: the cost does not grow with the text already there,
    // and what the user is typing in the input line stays as it is.
    void AppendIncoming(const std::string& text);

    void OnGet();
    void OnSend();

    // The line as last taken over, everything appended since start, and the outgoing pane's
    // member (nothing writes it).
    const std::string& Input() const { return m_strInput; }
    const std::string& Incoming() const { return m_strIncoming; }
    const std::string& Outgoing() const { return m_strOutgoing; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter in the input line and Escape only hide the window; nothing is sent.
    void OnOK() override;
    void OnCancel() override;

private:
    QPlainTextEdit* IncomingPane() const;

    std::string m_strInput;
    std::string m_strIncoming;
    std::string m_strOutgoing;
    ICommandWindowHost* m_pMainDialog = nullptr;
};
