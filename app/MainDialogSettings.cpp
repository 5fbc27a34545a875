// The main window's settings commands (server, download options, password, program paths),
// the external programs, and the password's way between the record and the keyring.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/PasswordKeeper.h"
#include "app/Reconnect.h"
#include "app/UiText.h"
#include "app/UserPreferences.h"
#include "model/Wipe.h"
#include "platform/ProgramLauncher.h"
#include "platform/Translation.h"

using namespace MainDialogIds;

namespace {

// A dialog built once keeps its members and fields between showings: the password typed or
// shown there is wiped from the member and the field emptied when the command ends.
class CForgetPassword {
public:
    CForgetPassword(CDialog& dialog, std::string& member, int fieldId)
        : m_dialog(dialog), m_member(member), m_iFieldId(fieldId) {}
    ~CForgetPassword() {
        WipeString(m_member);
        if (auto* field = m_dialog.Item<QLineEdit>(m_iFieldId)) {
            field->clear();
        }
    }
    CForgetPassword(const CForgetPassword&) = delete;
    CForgetPassword& operator=(const CForgetPassword&) = delete;

private:
    CDialog& m_dialog;
    std::string& m_member;
    int m_iFieldId;
};

}  // namespace

void CMainDialog::RouteSettingsCommands() {
    OnCommand(kCmdServer, [this] { OnServerSettings(); });
    OnCommand(kCmdDownload, [this] { OnDownloadOptions(); });
    OnCommand(kCmdPassword, [this] { OnChangePassword(); });
    OnCommand(kCmdPrograms, [this] { OnProgramPaths(); });
    OnCommand(kCmdFtp, [this] { OnFtp(); });
    OnCommand(kCmdTelnet, [this] { OnTelnet(); });
    WirePasswordKeeper();
}

void CMainDialog::WirePasswordKeeper() {
    connect(m_passwordKeeper.get(), &CPasswordKeeper::PasswordReady, this,
            [this] { OnPasswordReady(); });
    // The store answers from inside its own job's signal: the box runs after it.
    connect(m_passwordKeeper.get(), &CPasswordKeeper::StoreFailed, this,
            [this](const CText& reason, bool removing) {
                QTimer::singleShot(
                    0, this, [this, reason, removing] { OnPasswordStoreFailed(reason, removing); });
            });
    // Queued like the box above: a failure is told in a box of its own.
    connect(
        m_passwordKeeper.get(), &CPasswordKeeper::FilePasswordStored, this,
        [this] { OnFilePasswordStored(); }, Qt::QueuedConnection);
}

void CMainDialog::OnServerSettings() {
    std::string shown = m_data.m_strPassword;
    const CWipeOnExit wipeShown(shown);
    // The dialog's copy of the password goes with this command, whatever the dialog's end.
    const CForgetPassword forget(m_serverDialog, m_serverDialog.m_strPassword,
                                 CServerSettingsDialog::kIdPassword);
    const CPasswordKey before = CPasswordKey::Of(m_data);
    if (m_serverDialog.DoModal() != IDOK) {
        return;
    }
    const CServerSettingsDialog& d = m_serverDialog;
    // A password field left as shown keeps the password as it is now: a read from the
    // keyring may have brought it while the dialog was open.
    const bool edited = d.m_strPassword != shown;
    m_data.SetServer(d.m_strServer, d.m_iServerPort, d.m_strUser,
                     edited ? d.m_strPassword : m_data.m_strPassword, d.m_bProxy,
                     d.m_strProxyServer, d.m_iProxyPort);
    if (edited) {
        m_passwordKeeper->PasswordSetByUser();
    } else {
        m_passwordKeeper->ServerChanged(before);
    }
    // Kept for the user, not in data.ini, whose bytes stay those of the Windows version; by
    // the server and port as confirmed now.
    m_preferences->SetUseTls(d.m_strServer, d.m_iServerPort, d.m_bTls != 0);
    m_preferences->SetKeepConnection(d.m_strServer, d.m_iServerPort, d.m_bKeepConnection != 0);
    if (!KeepsConnection() && m_reconnect->IsWaiting()) {
        m_reconnect->Stop();
        m_btnConnect->setText(Translation::Text(KX_TR("Verbinden")));
    }
    ShowConnectionState();
    StoresChanged();
}

void CMainDialog::OnDownloadOptions() {
    if (m_downloadDialog.DoModal() != IDOK) {
        return;
    }
    const CDownloadOptionsDialog& d = m_downloadDialog;
    m_data.SetDownloadOptions(d.m_strDownloadDir, d.m_iTries, d.m_iDownloads, d.m_iPriority);
    StoresChanged();
}

void CMainDialog::OnChangePassword() {
    const CForgetPassword forgetNew(m_passwordDialog, m_passwordDialog.m_strNewPassword,
                                    CPasswordDialog::kIdNewPassword);
    const CForgetPassword forgetRepeat(m_passwordDialog, m_passwordDialog.m_strRepeatPassword,
                                       CPasswordDialog::kIdRepeatPassword);
    if (m_passwordDialog.DoModal() != IDOK) {
        return;
    }
    // The protocol cannot change the password on the server: the new one is the one the
    // client logs in with from now on, kept in the keyring.
    m_data.SetPassword(m_passwordDialog.m_strNewPassword);
    m_passwordKeeper->PasswordSetByUser();
    StoresChanged();
}

void CMainDialog::OnProgramPaths() {
    m_data.GetPrograms(m_programsDialog.m_strFtpProgram, m_programsDialog.m_strTelnetProgram);
    if (m_programsDialog.DoModal() != IDOK) {
        return;
    }
    m_data.SetPrograms(m_programsDialog.m_strFtpProgram, m_programsDialog.m_strTelnetProgram);
    StoresChanged();
}

void CMainDialog::OnFtp() {
    StartProgram(m_data.GetFtpProgram(), "ftp");
}

void CMainDialog::OnTelnet() {
    StartProgram(m_data.GetTelnetProgram(), "telnet");
}

void CMainDialog::StartProgram(const std::string& commandLine, const char* standard) {
    if (CProgramLauncher::Start(commandLine)) {
        return;
    }
    if (MessageBox(KX_TR("Programm wurde nicht richtig spezizfiziert.\nSoll standard Programm "
                         "gestartet werden?"),
                   KX_TR("Error"), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    const std::string name = standard;
    switch (CProgramLauncher::StartInTerminal(QString::fromLatin1(standard))) {
        case CProgramLauncher::EStandard::kStarted:
            return;
        case CProgramLauncher::EStandard::kProgramMissing:
            MessageBox(KX_TR("Das Standardprogramm „%1“ ist nicht installiert.\nInstallieren "
                             "Sie das Paket „%1“ oder tragen Sie unter Optionen > Programme "
                             "ein anderes Programm ein.")
                           .Arg(name),
                       KX_TR("Error"), MB_OK | MB_ICONERROR);
            return;
        case CProgramLauncher::EStandard::kNoTerminal:
            MessageBox(KX_TR("Das Standardprogramm „%1“ konnte nicht gestartet werden: Es wurde "
                             "kein Terminal gefunden (x-terminal-emulator, $TERMINAL, xterm)."
                             "\nInstallieren Sie ein Terminal wie xterm oder tragen Sie unter "
                             "Optionen > Programme ein Programm ein.")
                           .Arg(name),
                       KX_TR("Error"), MB_OK | MB_ICONERROR);
            return;
    }
}

bool CMainDialog::PasswordReady() {
    if (m_passwordKeeper->Ready()) {
        return true;
    }
    m_statusLine.m_bWaitingForKeyring = true;
    ShowStatusLine();
    return false;
}

void CMainDialog::OnPasswordReady() {
    if (m_statusLine.m_bWaitingForKeyring) {
        m_statusLine.m_bWaitingForKeyring = false;
        ShowConnectionState();
    }
    m_connection.PasswordArrived();
}

void CMainDialog::OnPasswordStoreFailed(const CText& reason, bool removing) {
    // The reason in parentheses right after the sentence's verb, or nothing.
    const CText why = reason.Empty() ? CText() : CText::Value(" (") + reason + CText::Value(")");
    if (removing) {
        MessageBox(KX_TR("Das gespeicherte Passwort konnte nicht aus dem Schlüsselbund entfernt "
                         "werden%1.\nBeim nächsten Start wird es wieder verwendet. Entfernen Sie "
                         "es in der Passwortverwaltung des Desktops oder geben Sie unter "
                         "Optionen > Server ein anderes ein.")
                       .Arg(why),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    MessageBox(KX_TR("Das Passwort kann nicht sicher gespeichert werden: Der Schlüsselbund des "
                     "Desktops ist nicht erreichbar oder hat es abgelehnt%1.\nEs gilt nur bis "
                     "zum Ende dieser Sitzung und wird nirgends sonst gespeichert, auch nicht in "
                     "data.ini.\n\nDamit es erhalten bleibt, starten Sie einen Schlüsselbund "
                     "wie GNOME Keyring oder KWallet, starten den Client neu und geben das "
                     "Passwort unter Optionen > Server erneut ein.")
                   .Arg(why),
               KX_TR("Error"), MB_OK | MB_ICONERROR);
}
