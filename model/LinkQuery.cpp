// The filter and the sort of the link list: classes, the folded text search, and the rows of
// a query computed on several threads.
#include "model/LinkQuery.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "model/OnThreads.h"

namespace {

// Turns a query (class, search text, sort column, direction) into the list positions to show, in
// display order. ComputeRows filters first, then sorts what is left, splitting both among threads
// and giving up when `cancelled` is set. The threads read only URLs and file names from the links;
// classes and report values reach them as arrays indexed by list position, the latter made
// beforehand by CReportKeys with Take over the whole list and then Rank. ComesBefore answers for a
// single pair by the same order, so the two must be changed together.
constexpr std::size_t kCheckEvery = 4096;  // links between two looks at `cancelled`

// Maps a byte to its lower case form and leaves the others as they are. Folding twice changes
// nothing more, so folded text may be compared with bytes folded on the fly.
struct CFoldTable {
    unsigned char m_to[256];
    CFoldTable() {
        for (int c = 0; c < 256; ++c) m_to[c] = static_cast<unsigned char>(c);
        for (int c = 'A'; c <= 'Z'; ++c) m_to[c] = static_cast<unsigned char>(c + 32);
        // À..Þ without × (0xD7).
        for (int c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) m_to[c] = static_cast<unsigned char>(c + 32);
        }
        m_to[0x8A] = 0x9A;  // Š
        m_to[0x8C] = 0x9C;  // Œ
        m_to[0x8E] = 0x9E;  // Ž
        m_to[0x9F] = 0xFF;  // Ÿ
    }
};
const CFoldTable kFold;

// The first 16 bytes of the folded text, big-endian, so that comparing the numbers compares
// the prefixes.
struct CPrefix {
    std::uint64_t m_hi = 0;
    std::uint64_t m_lo = 0;
};

// Texts shorter than 16 bytes are filled up with zeros, which puts "ab" before "abc" just as
// CompareTexts does. "Ab" gives m_hi = 0x6162000000000000 and m_lo = 0.
CPrefix PrefixOf(std::string_view text) {
    CPrefix p;
    for (std::size_t i = 0; i < 16; ++i) {
        const std::uint64_t c =
            i < text.size() ? kFold.m_to[static_cast<unsigned char>(text[i])] : 0;
        if (i < 8) {
            p.m_hi = (p.m_hi << 8) | c;
        } else {
            p.m_lo = (p.m_lo << 8) | c;
        }
    }
    return p;
}

// One row to sort by its file name.
struct CNameRow {
    // Held in the row so that most comparisons can be settled without following m_pLink to the
    // text.
    CPrefix m_prefix;
    const CLink* m_pLink;
    std::int32_t m_iIndex;
};

// One row to sort by a report key.
struct CKeyRow {
    std::int64_t m_iKey;
    std::int32_t m_iIndex;
};

// Sorts `rows` on up to `threads` threads: each sorts a part, then the parts are merged in
// rounds, the merges of a round side by side.
template <typename Row, typename Less>
bool ParallelSort(std::vector<Row>& rows, Less less, unsigned threads,
                  const std::atomic<bool>& cancelled) {
    const std::size_t n = rows.size();
    // A part gets at least 16384 rows unless there is just one: 40000 rows make at most 2 parts,
    // with bounds 0, 20000, 40000. `threads` must be at least 1, or the clamp has its limits
    // reversed; ComputeRows sees to that.
    unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(n / 16384, 1, threads));
    std::vector<std::size_t> bounds(parts + 1);
    for (unsigned p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
    OnThreads(parts, [&](unsigned p) {
        std::sort(rows.begin() + static_cast<std::ptrdiff_t>(bounds[p]),
                  rows.begin() + static_cast<std::ptrdiff_t>(bounds[p + 1]), less);
    });
    std::vector<Row> buffer(n);
    while (bounds.size() > 2) {
        if (cancelled.load(std::memory_order_relaxed)) return false;
        const std::size_t pairs = (bounds.size() - 1) / 2;
        // Each merge writes to the same range of `buffer` that it reads from `rows`, so the merges
        // of a round never touch each other's data.
        OnThreads(static_cast<unsigned>(pairs), [&](unsigned p) {
            const std::size_t a = bounds[2 * p], m = bounds[2 * p + 1], b = bounds[2 * p + 2];
            std::merge(rows.begin() + static_cast<std::ptrdiff_t>(a),
                       rows.begin() + static_cast<std::ptrdiff_t>(m),
                       rows.begin() + static_cast<std::ptrdiff_t>(m),
                       rows.begin() + static_cast<std::ptrdiff_t>(b),
                       buffer.begin() + static_cast<std::ptrdiff_t>(a), less);
        });
        // An odd last part stays where it is.
        if ((bounds.size() - 1) % 2 == 1) {
            // The swap below makes `buffer` the current data, so the unpaired part has to be
            // copied over as well.
            const std::size_t a = bounds[bounds.size() - 2];
            std::copy(rows.begin() + static_cast<std::ptrdiff_t>(a), rows.end(),
                      buffer.begin() + static_cast<std::ptrdiff_t>(a));
        }
        rows.swap(buffer);
        std::vector<std::size_t> merged;
        // Every second bound survives, and the end is added back when it was skipped: 0, 16384,
        // 32768, 49152 becomes 0, 32768, 49152, and the next round leaves 0, 49152.
        for (std::size_t i = 0; i < bounds.size(); i += 2) merged.push_back(bounds[i]);
        if (merged.back() != n) merged.push_back(n);
        bounds.swap(merged);
    }
    return !cancelled.load(std::memory_order_relaxed);
}

// Puts the positions of the matching links into `rows` in ascending order. On cancel it returns
// false and leaves `rows` untouched. `classes` must have an entry for each link when the query
// names a class.
bool Filter(const std::vector<const CLink*>& links, const std::vector<std::uint8_t>& classes,
            const CListQuery& query, unsigned threads, const std::atomic<bool>& cancelled,
            std::vector<std::int32_t>& rows) {
    const std::size_t n = links.size();
    const CTextMatcher matcher(query.m_strText);
    const unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(n / 16384, 1, threads));
    std::vector<std::vector<std::int32_t>> found(parts);
    std::atomic<bool> stopped{false};
    OnThreads(parts, [&](unsigned p) {
        const std::size_t from = n * p / parts, to = n * (p + 1) / parts;
        std::vector<std::int32_t>& out = found[p];
        // Once, to its most: growing it step by step would map and unmap memory again and
        // again, and every page fault of the window's thread waits for that.
        out.reserve(to - from);
        for (std::size_t i = from; i < to; ++i) {
            // Counted from the part's own start, so each part looks at the flag before its first
            // link.
            if ((i - from) % kCheckEvery == 0 && cancelled.load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            if (query.m_iClass >= 0 && classes[i] != query.m_iClass) continue;
            if (!matcher.Empty() && !matcher.Matches(*links[i])) continue;
            out.push_back(static_cast<std::int32_t>(i));
        }
    });
    if (stopped) return false;
    std::size_t total = 0;
    for (const auto& f : found) total += f.size();
    rows.clear();
    rows.reserve(total);
    // Joining the parts by number, not by who finished first, keeps list order.
    for (const auto& f : found) rows.insert(rows.end(), f.begin(), f.end());
    return true;
}

}  // namespace

// Takes an unsigned char because a plain char above 0x7F may be negative and would index outside
// the table.
unsigned char FoldCase(unsigned char c) {
    return kFold.m_to[c];
}

ELinkClass ClassOf(const CLink& link) {
    switch (link.StateCode()) {
        case 0:
            return ELinkClass::kLocal;
        case 2:
            return ELinkClass::kFinished;
        case 3:
            return ELinkClass::kFailed;
        default:
            // Covers code 1 and also -1, so a link with an unknown state word counts as running.
            return ELinkClass::kRunning;
    }
}

CTextMatcher::CTextMatcher(std::string_view text) {
    m_folded.reserve(text.size());
    for (const char c : text)
        m_folded.push_back(static_cast<char>(FoldCase(static_cast<unsigned char>(c))));
}

// Compares byte by byte with the haystack folded on the fly, so nothing is copied. m_folded is
// already folded and must stay so, or upper case letters in it would never match.
bool CTextMatcher::Contains(std::string_view haystack) const {
    const std::size_t n = m_folded.size();
    if (n == 0) return true;
    if (haystack.size() < n) return false;
    const auto* h = reinterpret_cast<const unsigned char*>(haystack.data());
    const auto* k = reinterpret_cast<const unsigned char*>(m_folded.data());
    const unsigned char first = k[0];
    // The last start at which the whole text still fits; the size check above keeps the
    // subtraction from wrapping.
    const std::size_t last = haystack.size() - n;
    for (std::size_t i = 0; i <= last; ++i) {
        if (kFold.m_to[h[i]] != first) continue;
        std::size_t j = 1;
        while (j < n && kFold.m_to[h[i + j]] == k[j]) ++j;
        if (j == n) return true;
    }
    return false;
}

bool CTextMatcher::Matches(const CLink& link) const {
    const std::string_view url = link.URL();
    if (Contains(url)) return true;
    const std::string_view name = link.FileName();
    // Nearly always the URL's end, which was searched already.
    const bool inUrl =
        name.data() >= url.data() && name.data() + name.size() <= url.data() + url.size();
    // A name that lies inside the URL's bytes can't match where the URL didn't; only a name stored
    // elsewhere needs its own search.
    return !inUrl && Contains(name);
}

// Compares folded bytes first, then length, then raw bytes, so "File" comes before "file" and 0
// means the texts are identical. Rank relies on this to give different texts different ranks.
int CompareTexts(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int fa = kFold.m_to[static_cast<unsigned char>(a[i])];
        const int fb = kFold.m_to[static_cast<unsigned char>(b[i])];
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    const int raw = a.compare(b);
    return raw < 0 ? -1 : raw > 0 ? 1 : 0;
}

// Appends one key per link, so the key's index is the link's list position. The ranges must
// therefore follow one another without gaps from 0 to the end, with the same column each time. A
// text's key is its index in m_texts until Rank replaces it.
void CReportKeys::Take(const CLinkArray& links, std::size_t from, std::size_t to,
                       ESortColumn column) {
    if (from == 0) {
        m_keys.clear();
        m_texts.clear();
        m_ids.clear();
        m_last.clear();
        m_iLastId = -1;
        m_keys.reserve(links.size());
        m_bTexts = column != ESortColumn::kSize;
        // The common words have their codes as ids: most links need no look-up at all.
        for (std::uint8_t code = 1; m_bTexts && code <= CLink::kCommonTextCount; ++code) {
            m_texts.emplace_back(CLink::CommonText(code));
        }
    }
    to = std::min(to, links.size());
    for (std::size_t i = from; i < to; ++i) {
        const CLink& link = *links[i];
        if (column == ESortColumn::kSize) {
            m_keys.push_back(link.m_iSize);
            continue;
        }
        const bool status = column == ESortColumn::kStatus;
        const std::uint8_t code = status ? link.StatusCode() : link.ErrorCode();
        if (code != 0) {
            // Codes start at 1 and their texts were put in first, so code 1 is index 0; the first
            // text without a code gets index kCommonTextCount.
            m_keys.push_back(code - 1);
            continue;
        }
        const std::string_view text = status ? link.Status() : link.Error();
        // Neighbouring links often carry the same text, and a repeat of the last one skips the
        // map. An id of -1 means there is no last text yet, which m_last alone couldn't tell from
        // an empty one.
        if (m_iLastId < 0 || text != m_last) {
            m_last.assign(text);
            const auto [it, added] =
                m_ids.try_emplace(m_last, static_cast<std::int64_t>(m_texts.size()));
            if (added) m_texts.push_back(m_last);
            m_iLastId = it->second;
        }
        m_keys.push_back(m_iLastId);
    }
}

// Call it once the last range has been taken: before that, text keys follow the order in which
// texts were met, not the alphabet. Sizes are their own keys and are left alone.
void CReportKeys::Rank() {
    if (!m_bTexts || m_texts.empty()) return;
    std::vector<std::int64_t> order(m_texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
        return CompareTexts(m_texts[static_cast<std::size_t>(a)],
                            m_texts[static_cast<std::size_t>(b)]) < 0;
    });
    std::vector<std::int64_t> rank(m_texts.size());
    // Inverts the order: with texts "b", "a" the sorted order is 1, 0, so key 0 becomes rank 1 and
    // key 1 becomes rank 0.
    for (std::size_t r = 0; r < order.size(); ++r)
        rank[static_cast<std::size_t>(order[r])] = static_cast<std::int64_t>(r);
    for (std::int64_t& key : m_keys) key = rank[static_cast<std::size_t>(key)];
    m_texts.clear();
    m_ids.clear();
    m_iLastId = -1;
    m_bTexts = false;  // ranked once
}

// Returns false when cancelled or when the keys don't cover the list; `rows` may then hold an
// unsorted or older result and must not be used. The links must outlive the call, since only
// pointers are held.
bool ComputeRows(const std::vector<const CLink*>& links, const std::vector<std::uint8_t>& classes,
                 const CListQuery& query, const CReportKeys* keys, unsigned threads,
                 const std::atomic<bool>& cancelled, std::vector<std::int32_t>& rows) {
    threads = std::max(1u, threads);
    if (query.m_iClass >= 0 || !query.m_strText.empty()) {
        if (!Filter(links, classes, query, threads, cancelled, rows)) return false;
    } else {
        rows.resize(links.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    if (query.m_iSortColumn < 0) return true;
    const bool down = query.m_bDescending;
    if (query.m_iSortColumn == static_cast<int>(ESortColumn::kFileName)) {
        std::vector<CNameRow> sorted(rows.size());
        const unsigned parts =
            static_cast<unsigned>(std::clamp<std::size_t>(rows.size() / 16384, 1, threads));
        OnThreads(parts, [&](unsigned p) {
            for (std::size_t i = rows.size() * p / parts; i < rows.size() * (p + 1) / parts; ++i) {
                const CLink* link = links[static_cast<std::size_t>(rows[i])];
                sorted[i] = CNameRow{PrefixOf(link->FileName()), link, rows[i]};
            }
        });
        if (cancelled.load()) return false;
        auto less = [down](const CNameRow& a, const CNameRow& b) {
            int c = 0;
            if (a.m_prefix.m_hi != b.m_prefix.m_hi) {
                c = a.m_prefix.m_hi < b.m_prefix.m_hi ? -1 : 1;
            } else if (a.m_prefix.m_lo != b.m_prefix.m_lo) {
                c = a.m_prefix.m_lo < b.m_prefix.m_lo ? -1 : 1;
            } else {
                c = CompareTexts(a.m_pLink->FileName(), b.m_pLink->FileName());
            }
            if (c != 0) return down ? c > 0 : c < 0;
            // Equal names stay in list order in both directions. The tie-break also leaves no two
            // rows equal, so the result doesn't depend on the number of parts or on std::sort,
            // which isn't stable.
            return a.m_iIndex < b.m_iIndex;
        };
        if (!ParallelSort(sorted, less, threads, cancelled)) return false;
        for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = sorted[i].m_iIndex;
        return true;
    }
    if (keys == nullptr || keys->Size() < links.size()) return false;
    std::vector<CKeyRow> sorted(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Keys are looked up by list position, not by place in the filtered rows.
        sorted[i] = CKeyRow{keys->KeyOf(static_cast<std::size_t>(rows[i])), rows[i]};
    }
    auto less = [down](const CKeyRow& a, const CKeyRow& b) {
        if (a.m_iKey != b.m_iKey) return down ? a.m_iKey > b.m_iKey : a.m_iKey < b.m_iKey;
        return a.m_iIndex < b.m_iIndex;
    };
    if (!ParallelSort(sorted, less, threads, cancelled)) return false;
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = sorted[i].m_iIndex;
    return true;
}

// `ia` and `ib` are the links' list positions and decide ties, ascending even when the sort is
// descending. It reads the links' current texts, whereas ComputeRows sorts by keys taken earlier.
bool ComesBefore(const CLink& a, std::size_t ia, const CLink& b, std::size_t ib,
                 const CListQuery& query) {
    int c = 0;
    switch (static_cast<ESortColumn>(query.m_iSortColumn)) {
        case ESortColumn::kFileName:
            c = CompareTexts(a.FileName(), b.FileName());
            break;
        case ESortColumn::kSize:
            c = a.m_iSize < b.m_iSize ? -1 : a.m_iSize > b.m_iSize ? 1 : 0;
            break;
        case ESortColumn::kStatus:
            c = CompareTexts(a.Status(), b.Status());
            break;
        case ESortColumn::kError:
            c = CompareTexts(a.Error(), b.Error());
            break;
    }
    // A negative column means no sort, which leaves list order alone to decide.
    if (query.m_iSortColumn < 0) c = 0;
    if (c != 0) return query.m_bDescending ? c > 0 : c < 0;
    return ia < ib;
}
