// The server settings dialog.
#include "dialogs/ServerSettingsDialog.h"

#include <QCheckBox>
#include <QLineEdit>

#include "dialogs/SettingsHost.h"
#include "model/Data.h"
#include "net/HostName.h"
#include "platform/DataExchange.h"

CServerSettingsDialog::CServerSettingsDialog(IMessageBoxService& messageBoxes, QWidget* parent)
    : CDialog(kTemplateId, messageBoxes, parent) {
    OnCommand(kIdProxy, [this] { OnProxy(); });
}

int CServerSettingsDialog::DoModal() {
    // Edits of a cancelled showing are gone: every showing starts from what is stored.
    if (m_pMainDialog != nullptr) {
        const CData& data = m_pMainDialog->Data();
        data.GetServer(m_strServer, m_iServerPort, m_strUser, m_strPassword, m_bProxy);
        data.GetProxy(m_strProxyServer, m_iProxyPort);
        m_bTls = m_pMainDialog->UseTls(m_strServer, m_iServerPort) ? 1 : 0;
        m_bKeepConnection = m_pMainDialog->KeepConnection(m_strServer, m_iServerPort) ? 1 : 0;
    }
    return CDialog::DoModal();
}

void CServerSettingsDialog::DoDataExchange(CDataExchange& dx) {
    dx.Text(kIdPort, m_iServerPort);
    dx.Text(kIdPassword, m_strPassword);
    dx.Text(kIdServer, m_strServer);
    dx.Text(kIdUser, m_strUser);
    dx.Check(kIdProxy, m_bProxy);
    dx.Text(kIdProxyServer, m_strProxyServer);
    dx.Text(kIdProxyPort, m_iProxyPort);
    dx.Check(kIdTls, m_bTls);
    dx.Check(kIdKeepConnection, m_bKeepConnection);
}

bool CServerSettingsDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    OnProxy();
    return true;
}

void CServerSettingsDialog::OnOK() {
    if (!UpdateData(true)) return;
    // Windows-1252: \x84 and \x93 are the German quotes.
    if (!CheckHostField(kIdServer, m_strServer, "Der Name im Feld \x84Server:\x93")) return;
    if (m_bProxy != 0 && !CheckHostField(kIdProxyServer, m_strProxyServer,
                                         "Der Name im Feld \x84Server:\x93 des Proxys")) {
        return;
    }
    EndDialog(IDOK);
}

bool CServerSettingsDialog::CheckHostField(int id, const std::string& name, const char* field) {
    if (name.empty() || IsHostName(name)) return true;
    MessageBox(HostNameRefusal(field, name, "die Eingabe"), "Error", MB_OK | MB_ICONERROR);
    if (auto* edit = Item<QLineEdit>(id)) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
    return false;
}

void CServerSettingsDialog::OnProxy() {
    // A field that fails is reported as at OK; the fields follow the box all the same.
    UpdateData(true);
    auto* box = Item<QCheckBox>(kIdProxy);
    const bool proxy = box != nullptr && box->checkState() != Qt::Unchecked;
    for (int id : {kIdProxyServer, kIdProxyPort}) {
        if (QWidget* field = GetDlgItem(id)) {
            field->setEnabled(proxy);
        }
    }
    // Through the proxy no connection stands that could be kept.
    if (QWidget* keep = GetDlgItem(kIdKeepConnection)) {
        keep->setEnabled(!proxy);
    }
}
