// One entry of the user's link list: the URL, its job options, and what the server last
// reported about the job. Stored in links.dat as an archived object.
//
// A list may hold a million links, so a link keeps its texts packed: the URL, the file name
// and the download directory in one block (the file name not at all when it is the URL's
// end, as it nearly always is), the state word and the error text as a one-byte code when
// they are one of the few words nearly every link carries, and in a second block otherwise.
// The first block never changes once the link is in the list (only the server's report
// does), so other threads may read a listed link's URL, file name and directory while the
// window works, as long as the link itself stays (the list's filter does so).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CArchiveWriter;
class CArchiveReader;

class CLink {
public:
    // Used when a record is read from links.dat: strings empty, numbers 0.
    CLink();
    // A new link as the intake makes it; the file name is taken from the URL.
    CLink(std::string_view url, int id, int size, std::string_view status);
    CLink(const CLink& other);
    CLink& operator=(const CLink& other);
    ~CLink();

    void SetOptions(std::string_view dir, int tries, int downloads, int priority);
    // True when the link is to be sent to the server: state "local" or a REGET mark.
    bool GetOptions(std::string& dir, int& tries, int& downloads, int& priority, int& reget) const;
    // The same answer without the copies: state "local" or a REGET mark.
    bool IsToSubmit() const { return Status() == "local" || m_iReget == 1; }
    // Copies the URL and returns the state code (0 local, 1 downloading, 2 finished,
    // 3 finished with an error, -1 anything else).
    int GetURL(std::string& url) const;
    // The same state code without the copy.
    int StateCode() const;
    void GetInfo(std::string& fileName, int& id, int& size, std::string& status,
                 std::string& error) const;
    void SetState(int id, int size, std::string_view status, std::string_view error);
    int GetID() const;
    bool HasID(int id) const;
    std::string GetFileName() const;
    void SetReget(int reget);

    // The texts, valid until the text is set again (or the link goes).
    std::string_view URL() const;
    std::string_view FileName() const;
    std::string_view DownloadDir() const;
    std::string_view Status() const;
    std::string_view Error() const;
    // The one-byte codes of the state word and the error text: 0 when the text has none,
    // else the code of CommonText (the empty text, "local", "downloading", "finished",
    // "reget", "no error").
    std::uint8_t StatusCode() const { return m_uStatus; }
    std::uint8_t ErrorCode() const { return m_uError; }
    static constexpr int kCommonTextCount = 6;
    static std::string_view CommonText(std::uint8_t code);

    // Each sets one text as it stands (the file name is not derived again). URL, file name
    // and directory are set while a link is made or read, before it joins the list.
    void SetURL(std::string_view url);
    void SetFileName(std::string_view fileName);
    void SetDownloadDir(std::string_view dir);
    void SetStatus(std::string_view status);
    void SetError(std::string_view error);

    // The record in the archive, in its fixed field order.
    void Serialize(CArchiveWriter& ar) const;
    // False when the record runs past the end of the input; the fields read so far are set.
    bool Serialize(CArchiveReader& ar);

    // Fields in declaration order; all public, the main window sets m_iListID directly.
    // The texts between them (error, directory, URL, file name, state word) are behind the
    // accessors above.
    int m_iListID = 0;
    int m_iReget = 0;
    int m_iPriority = 0;
    int m_iDownloads = 0;
    int m_iTries = 0;
    int m_iSize = 0;
    int m_iID = 0;

private:
    // URL, file name and directory: the block's layout is in Link.cpp.
    void SetFixed(std::string_view url, std::string_view fileName, std::string_view dir);
    // State word and error text: codes, and a block for a text that has none.
    void SetReport(std::string_view status, std::string_view error);

    std::unique_ptr<char[]> m_pFixed;
    std::unique_ptr<char[]> m_pReport;  // only when a text has no code
    std::uint8_t m_uStatus = 0;         // code of the state word (0: in m_pReport)
    std::uint8_t m_uError = 0;          // code of the error text (0: in m_pReport)
};

// The main window's link list: display order, owns the links.
using CLinkArray = std::vector<std::unique_ptr<CLink>>;
