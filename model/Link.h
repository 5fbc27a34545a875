// One entry of the user's link list: the URL, its job options, and what the server last
// reported about the job. Stored in links.dat as an archived object.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CArchiveWriter;
class CArchiveReader;

class CLink {
public:
    // Used when a record is read from links.dat: strings empty, numbers 0.
    CLink();
    // A new link as the intake makes it; the file name is taken from the URL.
    CLink(std::string url, int id, int size, std::string status);

    void SetOptions(std::string dir, int tries, int downloads, int priority);
    // True when the link is to be sent to the server: state "local" or a REGET mark.
    bool GetOptions(std::string& dir, int& tries, int& downloads, int& priority, int& reget) const;
    // The same answer without the copies: state "local" or a REGET mark.
    bool IsToSubmit() const { return m_strStatus == "local" || m_iReget == 1; }
    // Copies the URL and returns the state code (0 local, 1 downloading, 2 finished,
    // 3 finished with an error, -1 anything else).
    int GetURL(std::string& url) const;
    void GetInfo(std::string& fileName, int& id, int& size, std::string& status,
                 std::string& error) const;
    void SetState(int id, int size, std::string status, std::string error);
    int GetID() const;
    bool HasID(int id) const;
    std::string GetFileName() const;
    void SetReget(int reget);

    // The record in the archive, in its fixed field order.
    void Serialize(CArchiveWriter& ar) const;
    // False when the record runs past the end of the input; the fields read so far are set.
    bool Serialize(CArchiveReader& ar);

    // Fields in declaration order; all public, the main window sets m_iListID directly.
    int m_iListID = 0;
    int m_iReget = 0;
    std::string m_strError;
    int m_iPriority = 0;
    int m_iDownloads = 0;
    int m_iTries = 0;
    std::string m_strDownloadDir;
    std::string m_strURL;
    int m_iSize = 0;
    int m_iID = 0;
    std::string m_strFileName;
    std::string m_strStatus;
};

// The main window's link list: display order, owns the links.
using CLinkArray = std::vector<std::unique_ptr<CLink>>;
