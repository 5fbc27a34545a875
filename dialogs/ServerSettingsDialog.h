// "Server - Einstellungen": the server, the login, the proxy and TLS for the direct
// connection, and "Verbindung halten". Every showing starts from the stored settings (TLS and
// "Verbindung halten" from the user's preferences for the stored server and port); the main
// window stores the members after OK.
#pragma once

#include <string>

#include "platform/Dialog.h"

class ISettingsHost;

class CServerSettingsDialog : public CDialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 131;
    static constexpr int kIdServer = 1003;
    static constexpr int kIdPort = 1004;
    static constexpr int kIdUser = 1005;
    static constexpr int kIdPassword = 1006;
    static constexpr int kIdProxyServer = 1007;
    static constexpr int kIdProxyPort = 1008;
    static constexpr int kIdProxy = 1020;
    static constexpr int kIdTls = 1030;
    static constexpr int kIdKeepConnection = 1101;

    explicit CServerSettingsDialog(IMessageBoxService& messageBoxes, QWidget* parent = nullptr);

    void SetMainDialog(ISettingsHost* pMainDialog) { m_pMainDialog = pMainDialog; }

    // Copies the stored settings into the members, then runs the dialog.
    int DoModal() override;
    // Takes the fields over; the proxy fields are enabled exactly while the box is ticked,
    // "Verbindung halten" (a direct connection's) exactly while it is not.
    void OnProxy();

    int m_iServerPort = 0;
    std::string m_strPassword;
    std::string m_strServer;
    std::string m_strUser;
    int m_bProxy = 0;
    std::string m_strProxyServer;
    int m_iProxyPort = 0;
    int m_bTls = 0;
    int m_bKeepConnection = 0;
    ISettingsHost* m_pMainDialog = nullptr;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // The base writes the members into the fields; then the proxy fields follow the box.
    bool OnInitDialog() override;
    // Takes the fields over and ends with OK when every field passes and both names are
    // host names or IP addresses (or empty). The proxy's name counts only while the box is
    // ticked: an unticked box keeps whatever it held, as the field cannot be edited then.
    void OnOK() override;

private:
    // False, with a box naming the field and the focus on it, when `name` is neither empty
    // nor a host name or IP address.
    bool CheckHostField(int id, const std::string& name, const char* field);
};
