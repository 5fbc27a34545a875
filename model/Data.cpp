// The settings record: its grouped get and set operations and its record in data.ini.
#include "model/Data.h"

#include <utility>

#include "model/Archive.h"
#include "model/Wipe.h"

CData::CData() = default;

CData::~CData() {
    WipeString(m_strPassword);
}

void CData::SetServer(std::string server, int port, std::string user, std::string password,
                      int proxy, const std::string& proxyServer, const int& proxyPort) {
    m_strServer = std::move(server);
    m_iServerPort = port;
    m_strUser = std::move(user);
    ReplaceSecret(m_strPassword, password);
    WipeString(password);
    m_bProxy = proxy;
    m_strProxyServer = proxyServer;
    m_iProxyPort = proxyPort;
}

void CData::GetServer(std::string& server, int& port, std::string& user, std::string& password,
                      int& proxy) const {
    server = m_strServer;
    port = m_iServerPort;
    user = m_strUser;
    password = m_strPassword;
    proxy = m_bProxy;
}

bool CData::GetProxy(std::string& proxyServer, int& proxyPort) const {
    proxyServer = m_strProxyServer;
    proxyPort = m_iProxyPort;
    return m_bProxy != 0;
}

bool CData::IsProxy() const {
    return m_bProxy != 0;
}

void CData::SetDownloadOptions(std::string dir, int tries, int downloads, int priority) {
    m_strDownloadDir = std::move(dir);
    m_iTries = tries;
    m_iDownloads = downloads;
    m_iPriority = priority;
}

void CData::GetDownloadOptions(std::string& dir, int& tries, int& downloads, int& priority) const {
    dir = m_strDownloadDir;
    tries = m_iTries;
    downloads = m_iDownloads;
    priority = m_iPriority;
}

std::string CData::GetDownloadDir() const {
    return m_strDownloadDir;
}

void CData::SetDownloadDir(std::string dir) {
    m_strDownloadDir = std::move(dir);
}

void CData::SetPrograms(std::string ftp, std::string telnet) {
    m_strFtpProgram = std::move(ftp);
    m_strTelnetProgram = std::move(telnet);
}

void CData::GetPrograms(std::string& ftp, std::string& telnet) const {
    ftp = m_strFtpProgram;
    telnet = m_strTelnetProgram;
}

std::string CData::GetFtpProgram() const {
    return m_strFtpProgram;
}

std::string CData::GetTelnetProgram() const {
    return m_strTelnetProgram;
}

// The protocol has no command to change a password on the server, so "Passwort Ändern"
// changes the one the client logs in with: the next login or proxy request carries it.
void CData::SetPassword(std::string password) {
    ReplaceSecret(m_strPassword, password);
    WipeString(password);
}

void CData::Serialize(CArchiveWriter& ar) const {
    ar.WriteString(m_strUser);
    ar.WriteString("");  // the password lives in the password store, never in the file
    ar.WriteString(m_strFtpProgram);
    ar.WriteString(m_strTelnetProgram);
    ar.WriteString(m_strServer);
    ar.WriteInt(m_iServerPort);
    ar.WriteInt(m_bProxy);
    ar.WriteString(m_strProxyServer);
    ar.WriteInt(m_iProxyPort);
    ar.WriteString(m_strDownloadDir);
    ar.WriteInt(m_iTries);
    ar.WriteInt(m_iDownloads);
    ar.WriteInt(m_iPriority);
}

bool CData::Serialize(CArchiveReader& ar) {
    return ReadFields(ar) == 13;
}

int CData::ReadFields(CArchiveReader& ar) {
    int n = 0;
    // Each field is read into its member directly; a failed read leaves the member as it was.
    if (!ar.ReadString(m_strUser)) return n;
    ++n;
    {
        // An old data.ini holds the password here; the one it replaces is overwritten.
        std::string password;
        const CWipeOnExit wipe(password);
        if (!ar.ReadString(password)) return n;
        ReplaceSecret(m_strPassword, password);
    }
    ++n;
    if (!ar.ReadString(m_strFtpProgram)) return n;
    ++n;
    if (!ar.ReadString(m_strTelnetProgram)) return n;
    ++n;
    if (!ar.ReadString(m_strServer)) return n;
    ++n;
    if (!ar.ReadInt(m_iServerPort)) return n;
    ++n;
    if (!ar.ReadInt(m_bProxy)) return n;
    ++n;
    if (!ar.ReadString(m_strProxyServer)) return n;
    ++n;
    if (!ar.ReadInt(m_iProxyPort)) return n;
    ++n;
    if (!ar.ReadString(m_strDownloadDir)) return n;
    ++n;
    if (!ar.ReadInt(m_iTries)) return n;
    ++n;
    if (!ar.ReadInt(m_iDownloads)) return n;
    ++n;
    if (!ar.ReadInt(m_iPriority)) return n;
    return ++n;
}
