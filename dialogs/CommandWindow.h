// The command window: the user types raw commands for the server or a URL for a new link,
// and reads every reply since the program started. Modeless, built hidden, closed by hiding.
#pragma once

#include "dialogs/ReplyLog.h"
#include "platform/Dialog.h"

#include <memory>
#include <string>

class CIncomingPane;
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

    // The line at the top of the incoming pane once older replies were dropped: in German,
    // as Incoming() holds it (the pane shows it in the user's language).
    static const std::string kDroppedNote;

    explicit CCommandWindow(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);
    ~CCommandWindow() override;

    void SetMainDialog(ICommandWindowHost* pMainDialog) { m_pMainDialog = pMainDialog; }

    // Builds the window without showing it (once; later calls do nothing more).
    bool CreateHidden();
    // Shows the window where it was last and brings it to the front.
    void ShowWindow();

    // Adds the reply and a line break to the incoming pane, also while the window is
    // hidden. The pane keeps the most recent replies, up to the log's limit; the cost does
    // not grow with the text already there, and neither the view nor what the user is
    // typing in the input line moves.
    void AppendIncoming(const std::string& text);

    void OnGet();
    void OnSend();

    // The line as last taken over, the incoming pane's text (the note when replies were
    // dropped, then the kept replies, each ended by CR LF), and the outgoing pane's member
    // (nothing writes it).
    const std::string& Input() const { return m_strInput; }
    std::string Incoming() const;
    const CReplyLog& IncomingLog() const { return m_incoming; }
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
    CReplyLog m_incoming;  // the one record of the replies; the pane shows a page of it
    std::unique_ptr<CIncomingPane> m_pIncomingPane;
    std::string m_strOutgoing;
    ICommandWindowHost* m_pMainDialog = nullptr;
};
