// The link record: its operations, its state code, its packed texts and its record in
// links.dat.
#include "model/Link.h"

#include <cstring>
#include <iterator>

#include "model/Archive.h"

namespace {

// The words nearly every link carries as its state word or error text: held as their code
// (index + 1), no bytes of their own. 0 means the text is in the report block.
constexpr std::string_view kCommonWords[] = {"",         "local", "downloading",
                                             "finished", "reget", "no error"};

std::uint8_t CodeOf(std::string_view text) {
    for (std::size_t i = 0; i < std::size(kCommonWords); ++i) {
        if (text == kCommonWords[i]) return static_cast<std::uint8_t>(i + 1);
    }
    return 0;
}

std::uint32_t GetU32(const char* at) {
    std::uint32_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void PutU32(char* at, std::size_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    std::memcpy(at, &u, sizeof u);
}

// The fixed block: u32 URL length, u32 directory length, u32 file name length, u8 1 when the
// file name is the URL's end (then not stored again), then the URL, the directory and the
// file name. The archive's strings are shorter than 4 GiB, and so are these.
constexpr std::size_t kFixedHead = 13;
// The report block: u32 state word length, u32 error length, then those of the two texts
// that have no code.
constexpr std::size_t kReportHead = 8;

// Copies the text to `to` and returns the end; an empty view may have no data at all.
char* Put(char* to, std::string_view text) {
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

bool IsTailOf(std::string_view url, std::string_view name) {
    return name.size() <= url.size() && url.substr(url.size() - name.size()) == name;
}

}  // namespace

std::string_view CLink::CommonText(std::uint8_t code) {
    return code >= 1 && code <= std::size(kCommonWords) ? kCommonWords[code - 1]
                                                        : std::string_view();
}

CLink::CLink() : m_uStatus(CodeOf("")), m_uError(CodeOf("")) {}

CLink::CLink(std::string_view url, int id, int size, std::string_view status)
    : m_iSize(size), m_iID(id) {
    const auto slash = url.rfind('/');
    SetFixed(url, slash == std::string_view::npos ? url : url.substr(slash + 1), {});
    SetReport(status, "");
}

CLink::CLink(const CLink& other) {
    *this = other;
}

CLink& CLink::operator=(const CLink& other) {
    if (this == &other) return *this;
    m_iListID = other.m_iListID;
    m_iReget = other.m_iReget;
    m_iPriority = other.m_iPriority;
    m_iDownloads = other.m_iDownloads;
    m_iTries = other.m_iTries;
    m_iSize = other.m_iSize;
    m_iID = other.m_iID;
    SetFixed(other.URL(), other.FileName(), other.DownloadDir());
    SetReport(other.Status(), other.Error());
    return *this;
}

CLink::~CLink() = default;

void CLink::SetFixed(std::string_view url, std::string_view fileName, std::string_view dir) {
    if (url.empty() && fileName.empty() && dir.empty()) {
        m_pFixed.reset();
        return;
    }
    const bool tail = IsTailOf(url, fileName);
    const std::size_t size = kFixedHead + url.size() + dir.size() + (tail ? 0 : fileName.size());
    std::unique_ptr<char[]> block(new char[size]);
    char* p = block.get();
    PutU32(p, url.size());
    PutU32(p + 4, dir.size());
    PutU32(p + 8, fileName.size());
    p[12] = tail ? 1 : 0;
    p = Put(p + kFixedHead, url);
    p = Put(p, dir);
    if (!tail) Put(p, fileName);
    m_pFixed = std::move(block);
}

void CLink::SetReport(std::string_view status, std::string_view error) {
    const std::uint8_t s = CodeOf(status);
    const std::uint8_t e = CodeOf(error);
    if (s != 0 && e != 0) {
        m_pReport.reset();
    } else {
        const std::size_t ownStatus = s == 0 ? status.size() : 0;
        const std::size_t ownError = e == 0 ? error.size() : 0;
        std::unique_ptr<char[]> block(new char[kReportHead + ownStatus + ownError]);
        PutU32(block.get(), ownStatus);
        PutU32(block.get() + 4, ownError);
        char* p = Put(block.get() + kReportHead, status.substr(0, ownStatus));
        Put(p, error.substr(0, ownError));
        m_pReport = std::move(block);
    }
    m_uStatus = s;
    m_uError = e;
}

std::string_view CLink::URL() const {
    if (!m_pFixed) return {};
    return {m_pFixed.get() + kFixedHead, GetU32(m_pFixed.get())};
}

std::string_view CLink::DownloadDir() const {
    if (!m_pFixed) return {};
    return {m_pFixed.get() + kFixedHead + GetU32(m_pFixed.get()), GetU32(m_pFixed.get() + 4)};
}

std::string_view CLink::FileName() const {
    if (!m_pFixed) return {};
    const char* p = m_pFixed.get();
    const std::uint32_t url = GetU32(p);
    const std::uint32_t name = GetU32(p + 8);
    if (p[12] != 0) return {p + kFixedHead + url - name, name};
    return {p + kFixedHead + url + GetU32(p + 4), name};
}

std::string_view CLink::Status() const {
    if (m_uStatus != 0) return kCommonWords[m_uStatus - 1];
    return {m_pReport.get() + kReportHead, GetU32(m_pReport.get())};
}

std::string_view CLink::Error() const {
    if (m_uError != 0) return kCommonWords[m_uError - 1];
    const char* p = m_pReport.get();
    return {p + kReportHead + GetU32(p), GetU32(p + 4)};
}

// Each new block is made from the old one's texts before the old one goes.
void CLink::SetURL(std::string_view url) {
    SetFixed(url, FileName(), DownloadDir());
}

void CLink::SetFileName(std::string_view fileName) {
    SetFixed(URL(), fileName, DownloadDir());
}

void CLink::SetDownloadDir(std::string_view dir) {
    SetFixed(URL(), FileName(), dir);
}

void CLink::SetStatus(std::string_view status) {
    SetReport(status, Error());
}

void CLink::SetError(std::string_view error) {
    SetReport(Status(), error);
}

void CLink::SetOptions(std::string_view dir, int tries, int downloads, int priority) {
    SetDownloadDir(dir);
    m_iTries = tries;
    m_iDownloads = downloads;
    m_iPriority = priority;
}

bool CLink::GetOptions(std::string& dir, int& tries, int& downloads, int& priority,
                       int& reget) const {
    dir = DownloadDir();
    tries = m_iTries;
    downloads = m_iDownloads;
    priority = m_iPriority;
    reget = m_iReget;
    return IsToSubmit();
}

int CLink::GetURL(std::string& url) const {
    url = URL();
    return StateCode();
}

int CLink::StateCode() const {
    const std::string_view status = Status();
    if (status == "local") return 0;
    if (status == "downloading") return 1;
    if (status == "finished") return Error() == "no error" ? 2 : 3;
    return -1;
}

void CLink::GetInfo(std::string& fileName, int& id, int& size, std::string& status,
                    std::string& error) const {
    fileName = FileName();
    id = m_iID;
    size = m_iSize;
    status = Status();
    error = Error();
}

void CLink::SetState(int id, int size, std::string_view status, std::string_view error) {
    m_iID = id;
    m_iSize = size;
    // The texts may be this link's own: the new block is made before the old one goes.
    SetReport(status, error);
}

int CLink::GetID() const {
    return m_iID;
}

bool CLink::HasID(int id) const {
    return id == m_iID;
}

std::string CLink::GetFileName() const {
    return std::string(FileName());
}

void CLink::SetReget(int reget) {
    m_iReget = reget;
    if (reget == 1) SetStatus("reget");
}

void CLink::Serialize(CArchiveWriter& ar) const {
    ar.WriteInt(m_iID);
    ar.WriteInt(m_iListID);
    ar.WriteInt(m_iPriority);
    ar.WriteInt(m_iTries);
    ar.WriteInt(m_iDownloads);
    ar.WriteInt(m_iSize);
    ar.WriteString(DownloadDir());
    ar.WriteString(Error());
    ar.WriteString(FileName());
    ar.WriteString(Status());
    ar.WriteString(URL());
    ar.WriteInt(m_iReget);
}

bool CLink::Serialize(CArchiveReader& ar) {
    // The texts are views into the reader's bytes until the blocks are made from them.
    std::string_view dir, error, fileName, status, url;
    const bool whole = ar.ReadInt(m_iID) && ar.ReadInt(m_iListID) && ar.ReadInt(m_iPriority) &&
                       ar.ReadInt(m_iTries) && ar.ReadInt(m_iDownloads) && ar.ReadInt(m_iSize) &&
                       ar.ReadStringView(dir) && ar.ReadStringView(error) &&
                       ar.ReadStringView(fileName) && ar.ReadStringView(status) &&
                       ar.ReadStringView(url) && ar.ReadInt(m_iReget);
    SetFixed(url, fileName, dir);
    SetReport(status, error);
    return whole;
}
