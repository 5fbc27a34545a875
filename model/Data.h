// The settings record: server, login, proxy, the job defaults of new links and the paths
// of the external programs. Stored alone in data.ini.
#pragma once

#include <string>

class CArchiveWriter;
class CArchiveReader;

class CData {
public:
    CData();
    // The password's bytes are overwritten before the record's memory is given back.
    ~CData();
    CData(const CData&) = default;
    CData& operator=(const CData&) = default;

    // `proxy` is stored as given (nonzero: proxy mode), so a value read from data.ini and
    // confirmed unchanged is written back as it was.
    void SetServer(std::string server, int port, std::string user, std::string password, int proxy,
                   const std::string& proxyServer, const int& proxyPort);
    void GetServer(std::string& server, int& port, std::string& user, std::string& password,
                   int& proxy) const;
    bool GetProxy(std::string& proxyServer, int& proxyPort) const;
    bool IsProxy() const;
    void SetDownloadOptions(std::string dir, int tries, int downloads, int priority);
    void GetDownloadOptions(std::string& dir, int& tries, int& downloads, int& priority) const;
    std::string GetDownloadDir() const;
    void SetDownloadDir(std::string dir);
    void SetPrograms(std::string ftp, std::string telnet);
    void GetPrograms(std::string& ftp, std::string& telnet) const;
    std::string GetFtpProgram() const;
    std::string GetTelnetProgram() const;
    // The password dialog's confirmed new password becomes the login password. The record's
    // old password is overwritten, and so is `password` once it is taken.
    void SetPassword(std::string password);

    // Field 2 (the password) is always written empty.
    void Serialize(CArchiveWriter& ar) const;
    // False when the record runs past the end; the fields read so far are set.
    bool Serialize(CArchiveReader& ar);
    // The same, returning how many of the 13 fields were read completely.
    int ReadFields(CArchiveReader& ar);

    // Fields in declaration order.
    int m_iProxyPort = 8080;
    std::string m_strProxyServer = "127.0.0.1";
    int m_bProxy = 0;  // kept as the int the file holds, so it is written back unchanged
    std::string m_strDownloadDir;
    std::string m_strTelnetProgram;
    std::string m_strFtpProgram;
    int m_iPriority = 5;
    int m_iTries = 6;
    std::string m_strServer = "127.0.0.1";
    int m_iDownloads = 3;
    std::string m_strPassword;
    std::string m_strUser;
    int m_iServerPort = 5560;
};
