// The link record: its operations, its state code and its record in links.dat.
#include "model/Link.h"

#include <utility>

#include "model/Archive.h"

CLink::CLink() = default;

CLink::CLink(std::string url, int id, int size, std::string status)
    : m_iSize(size), m_iID(id), m_strStatus(std::move(status)) {
    const auto slash = url.rfind('/');
    m_strFileName = slash == std::string::npos ? url : url.substr(slash + 1);
    m_strURL = std::move(url);
}

void CLink::SetOptions(std::string dir, int tries, int downloads, int priority) {
    m_strDownloadDir = std::move(dir);
    m_iTries = tries;
    m_iDownloads = downloads;
    m_iPriority = priority;
}

bool CLink::GetOptions(std::string& dir, int& tries, int& downloads, int& priority,
                       int& reget) const {
    dir = m_strDownloadDir;
    tries = m_iTries;
    downloads = m_iDownloads;
    priority = m_iPriority;
    reget = m_iReget;
    return IsToSubmit();
}

int CLink::GetURL(std::string& url) const {
    url = m_strURL;
    if (m_strStatus == "local") return 0;
    if (m_strStatus == "downloading") return 1;
    if (m_strStatus == "finished") return m_strError == "no error" ? 2 : 3;
    return -1;
}

void CLink::GetInfo(std::string& fileName, int& id, int& size, std::string& status,
                    std::string& error) const {
    fileName = m_strFileName;
    id = m_iID;
    size = m_iSize;
    status = m_strStatus;
    error = m_strError;
}

void CLink::SetState(int id, int size, std::string status, std::string error) {
    m_iID = id;
    m_iSize = size;
    m_strStatus = std::move(status);
    m_strError = std::move(error);
}

int CLink::GetID() const {
    return m_iID;
}

bool CLink::HasID(int id) const {
    return id == m_iID;
}

std::string CLink::GetFileName() const {
    return m_strFileName;
}

void CLink::SetReget(int reget) {
    m_iReget = reget;
    if (reget == 1) m_strStatus = "reget";
}

void CLink::Serialize(CArchiveWriter& ar) const {
    ar.WriteInt(m_iID);
    ar.WriteInt(m_iListID);
    ar.WriteInt(m_iPriority);
    ar.WriteInt(m_iTries);
    ar.WriteInt(m_iDownloads);
    ar.WriteInt(m_iSize);
    ar.WriteString(m_strDownloadDir);
    ar.WriteString(m_strError);
    ar.WriteString(m_strFileName);
    ar.WriteString(m_strStatus);
    ar.WriteString(m_strURL);
    ar.WriteInt(m_iReget);
}

bool CLink::Serialize(CArchiveReader& ar) {
    return ar.ReadInt(m_iID) && ar.ReadInt(m_iListID) && ar.ReadInt(m_iPriority) &&
           ar.ReadInt(m_iTries) && ar.ReadInt(m_iDownloads) && ar.ReadInt(m_iSize) &&
           ar.ReadString(m_strDownloadDir) && ar.ReadString(m_strError) &&
           ar.ReadString(m_strFileName) && ar.ReadString(m_strStatus) && ar.ReadString(m_strURL) &&
           ar.ReadInt(m_iReget);
}
