// What the list's filter and sort need of the links, without widgets: the state class of a
// link (what the status choice and the counts go by), the text search over URL and file
// name with letter case ignored, and the order of the rows for a column. All of it works on
// a copy of the list's pointers and reads only what never changes while a link is listed
// (URL, file name), or keys the caller took on the list's own thread; so it may run on other
// threads while the window goes on.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/Link.h"

// The status choice's classes. Finished without error is "finished", with any other error
// text (the empty one included) "failed", as the export's "Fehlerbehaftete" decides; every
// state that is neither local nor finished (downloading, a REGET mark, a word the server
// reports) is "running".
enum class ELinkClass : std::uint8_t { kLocal = 0, kRunning = 1, kFinished = 2, kFailed = 3 };
inline constexpr int kLinkClassCount = 4;

ELinkClass ClassOf(const CLink& link);

// How many links each class has.
struct CLinkCounts {
    std::array<std::size_t, kLinkClassCount> m_n{};
    std::size_t Total() const { return m_n[0] + m_n[1] + m_n[2] + m_n[3]; }
    std::size_t Of(ELinkClass c) const { return m_n[static_cast<int>(c)]; }
};

// Windows-1252 letters in lower case (A-Z, the accented capitals, Š Œ Ž Ÿ); every other byte
// as it is.
unsigned char FoldCase(unsigned char c);

// The text search: a link matches when its URL or its file name contains the text, letter
// case ignored. The empty text matches every link.
class CTextMatcher {
public:
    explicit CTextMatcher(std::string_view text);
    bool Empty() const { return m_folded.empty(); }
    bool Matches(const CLink& link) const;
    bool Contains(std::string_view haystack) const;

private:
    std::string m_folded;
};

// The list's columns, as the view numbers them.
enum class ESortColumn { kFileName = 0, kSize = 1, kStatus = 2, kError = 3 };

// What the rows are filtered and sorted by.
struct CListQuery {
    std::string m_strText;   // Windows-1252; empty: no text filter
    int m_iClass = -1;       // an ELinkClass, or -1 for "Alle"
    int m_iSortColumn = -1;  // an ESortColumn, or -1 for the list's own order
    bool m_bDescending = false;
    // True when the rows shown are not simply the list.
    bool Active() const { return !m_strText.empty() || m_iClass >= 0 || m_iSortColumn >= 0; }
    // True when a change of the server's report can change the rows or their order.
    bool FollowsReports() const { return m_iClass >= 0 || m_iSortColumn >= 1; }
    bool operator==(const CListQuery&) const = default;
};

// The rows' order for a column of the server's report (size, state word, error text): one
// key per link, taken on the list's own thread (TakeReportKeys) since the report may change.
// Keys of the state word and error text are ranks of the distinct texts in their order.
class CReportKeys {
public:
    // Takes the keys of links [from, to) of `links`, in slices of the caller's choosing; the
    // first call (from 0) starts anew. `column` is kSize, kStatus or kError.
    void Take(const CLinkArray& links, std::size_t from, std::size_t to, ESortColumn column);
    // Turns the texts met into ranks (on any thread, after the last Take).
    void Rank();
    std::int64_t KeyOf(std::size_t link) const { return m_keys[link]; }
    std::size_t Size() const { return m_keys.size(); }

private:
    std::vector<std::int64_t> m_keys;  // size, or the id of the text (a rank after Rank())
    std::vector<std::string> m_texts;  // the distinct texts by id
    std::unordered_map<std::string, std::int64_t> m_ids;
    std::string m_last;  // the text met last, and its id
    std::int64_t m_iLastId = -1;
    bool m_bTexts = false;  // the keys are ids of texts, still to be ranked
};

// Two texts in the list's order: letter case ignored, then by the byte (<0, 0, >0).
int CompareTexts(std::string_view a, std::string_view b);

// The rows of a query over a copy of the list's pointers (`links`, with `classes` the class
// of each, taken on the list's thread): the indexes of the links that match, in the list's
// order, or sorted. Runs on up to `threads` threads; gives up (returns false) as soon as
// `cancelled` is set.
bool ComputeRows(const std::vector<const CLink*>& links, const std::vector<std::uint8_t>& classes,
                 const CListQuery& query, const CReportKeys* keys, unsigned threads,
                 const std::atomic<bool>& cancelled, std::vector<std::int32_t>& rows);

// Whether link `a` comes before link `b` (indexes `ia`, `ib`) in the query's order, read
// from the links themselves (on the list's thread, when one link's report changed).
bool ComesBefore(const CLink& a, std::size_t ia, const CLink& b, std::size_t ib,
                 const CListQuery& query);
