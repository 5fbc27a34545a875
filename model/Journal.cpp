// Writing and replaying the journal's records.
#include "model/Journal.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "model/Archive.h"
#include "model/Hash64.h"
#include "model/LinkRemoval.h"

namespace {

// Records the changes of a link list as framed, checksummed records and plays them back over the
// list. The Append functions add to the caller's string: BeginRecord leaves room for the frame,
// the body follows, and Frame fills in its length and check last. Replay goes the other way: it
// verifies the header, lets ScanRecords cut the bytes into intact records, uses the identity of
// the links file to pick the first record that counts, and hands them in order to Apply. Records
// address links by index, so they give the right list only in their order and over the right base.
constexpr char kMagic[8] = {'K', 'A', 'V', 'E', 'X', 'J', 'N', 'L'};
// The version written; version 1 (without removals) is read as well.
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kFirstVersion = 1;
// The kind byte and three 64-bit numbers: size and hash of the new base, then the offset.
constexpr std::size_t kFoldedBody = 1 + 3 * 8;

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Starts at the highest byte and shifts down to the lowest, so 34 12 00 00 gives 0x1234. There is
// no bounds check here: the caller makes sure that `width` bytes exist at `at`.
std::uint64_t GetLE(std::string_view bytes, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint32_t Check(std::string_view bytes) {
    // Only the low 32 bits of the hash are kept, to fit the four bytes the format has for a check.
    return static_cast<std::uint32_t>(CHash64::Of(bytes) & 0xFFFFFFFFu);
}

// Frames the body that the caller appended to `out` from `start` on (after 8 bytes left
// free for the frame).
void Frame(std::string& out, std::size_t start) {
    const std::string_view body(out.data() + start + CJournal::kRecordFrame,
                                out.size() - start - CJournal::kRecordFrame);
    // Built in a string of its own: `body` points into `out`, and appending there could move the
    // bytes it refers to.
    std::string frame;
    PutU32(frame, static_cast<std::uint32_t>(body.size()));
    PutU32(frame, Check(body));
    std::memcpy(out.data() + start, frame.data(), CJournal::kRecordFrame);
}

std::size_t BeginRecord(std::string& out, CJournal::EKind kind) {
    // An offset and not a pointer, because the body's appends may reallocate `out`. The caller
    // passes it to Frame, or shrinks `out` back to it to drop the record.
    const std::size_t start = out.size();
    out.append(CJournal::kRecordFrame, '\0');
    out.push_back(static_cast<char>(kind));
    return start;
}

// The words that nearly every change of a link carries, each written as one byte.
constexpr const char* kCommonTexts[] = {"local", "downloading", "finished",
                                        "reget", "no error",    ""};
// Codes from 1 on are positions in kCommonTexts plus one: "local" is 1 and the empty text is 6.
// The positions are thus part of the file format; reordering the table would change what existing
// journals say.
constexpr std::uint8_t kTextFollows = 0;
constexpr std::uint8_t kIntFollows = 0xFF;

// `ar` must write to the same string as `out`, so that the code byte and the text after it land in
// sequence.
void PutText(std::string& out, CArchiveWriter& ar, std::string_view text) {
    for (std::size_t i = 0; i < std::size(kCommonTexts); ++i) {
        if (text == kCommonTexts[i]) {
            out.push_back(static_cast<char>(i + 1));
            return;
        }
    }
    out.push_back(static_cast<char>(kTextFollows));
    ar.WriteString(text);
}

bool GetText(CArchiveReader& ar, std::string& text) {
    std::uint8_t code = 0;
    if (!ar.ReadByte(code)) return false;
    if (code == kTextFollows) return ar.ReadString(text);
    // Code 0 is handled above, so what passes here is 1 to 6 and `code - 1` stays inside the
    // table.
    if (code > std::size(kCommonTexts)) return false;
    text = kCommonTexts[code - 1];
    return true;
}

void PutSmallInt(std::string& out, CArchiveWriter& ar, int value) {
    // 0 and 1 stand for themselves in one byte; another value takes five, so 7 becomes FF 07 00 00
    // 00. GetSmallInt refuses the codes between 1 and 0xFF.
    if (value == 0 || value == 1) {
        out.push_back(static_cast<char>(value));
        return;
    }
    out.push_back(static_cast<char>(kIntFollows));
    ar.WriteInt(value);
}

bool GetSmallInt(CArchiveReader& ar, int& value) {
    std::uint8_t code = 0;
    if (!ar.ReadByte(code)) return false;
    if (code == kIntFollows) return ar.ReadInt(value);
    if (code > 1) return false;
    value = code;
    return true;
}

bool AllZero(std::string_view bytes) {
    for (const char c : bytes) {
        if (c != 0) return false;
    }
    return true;
}

// One intact record found by ScanRecords. The body is a view into the journal's bytes, which must
// outlive it; the offset is that of the frame and is what a folded record's start is compared
// with.
struct CRecord {
    std::uint64_t m_nOffset;
    std::string_view m_body;  // kind first
};

// Splits the bytes after the header into whole records with a good check. Sets `end` and
// returns the offset where the good records stop.
std::uint64_t ScanRecords(std::string_view journal, std::vector<CRecord>& records,
                          CJournal::CReplay::EEnd& end) {
    std::size_t at = CJournal::kHeaderSize;
    end = CJournal::CReplay::kComplete;
    while (at < journal.size()) {
        const std::size_t left = journal.size() - at;
        // Checked first, because the subtraction below would wrap with less than a frame left.
        if (left < CJournal::kRecordFrame) {
            end = CJournal::CReplay::kTornTail;
            break;
        }
        const std::uint64_t n = GetLE(journal, at, 4);
        const std::uint32_t check = static_cast<std::uint32_t>(GetLE(journal, at + 4, 4));
        const std::string_view rest = journal.substr(at);
        if (n > left - CJournal::kRecordFrame) {
            end = CJournal::CReplay::kTornTail;  // runs past the end: cut by a crash
            break;
        }
        const std::string_view body = journal.substr(at + CJournal::kRecordFrame, n);
        // A body holds at least its kind byte, so length 0 is refused even if the check were
        // right. Replay and Apply rely on this when they look at body[0].
        if (n == 0 || Check(body) != check) {
            // The last record, or nothing but zeros after it (blocks never written): torn.
            const bool last = n > 0 && at + CJournal::kRecordFrame + n == journal.size();
            end =
                last || AllZero(rest) ? CJournal::CReplay::kTornTail : CJournal::CReplay::kDamaged;
            break;
        }
        records.push_back(CRecord{at, body});
        at += CJournal::kRecordFrame + n;
    }
    return at;
}

// The removed indexes of a removal record's runs; false when they are malformed or do not
// fit a list of `count` links.
bool ReadRemoved(CArchiveReader& ar, std::size_t count, CRemovedLinks& removed) {
    std::uint32_t runs = 0;
    // A run takes 8 bytes, so a count larger than the rest can hold is refused before the loop.
    if (!ar.ReadDWord(runs) || runs > ar.Remaining() / 8) return false;
    std::uint64_t end = 0;  // the end of the previous run
    for (std::uint32_t r = 0; r < runs; ++r) {
        std::uint32_t first = 0, n = 0;
        if (!ar.ReadDWord(first) || !ar.ReadDWord(n)) return false;
        const std::uint64_t last = std::uint64_t{first} + n;
        // Runs must ascend with a gap between them, because the writer joins neighbours. After the
        // run (2, 3) `end` is 5: a run starting at 5 is refused, one at 7 is accepted. The first
        // run is exempt so that it may start at 0. `last` is computed in 64 bits, so first + n
        // cannot wrap past the limit.
        if (n == 0 || (r > 0 && first <= end) || last > count) return false;
        for (std::uint32_t i = 0; i < n; ++i) removed.push_back(first + i);
        end = last;
    }
    return ar.Remaining() == 0;
}

// Applies one record; false when it is malformed or does not fit the list.
bool Apply(std::string_view body, CLinkArray& links, std::uint32_t version) {
    // Skips the kind byte. The cases below finish reading and checking a record before they touch
    // the list, so a malformed one leaves it unchanged.
    CArchiveReader ar(body.substr(1));
    std::uint32_t index = 0;
    switch (static_cast<std::uint8_t>(body[0])) {
        case CJournal::kLinkAdded: {
            auto link = std::make_unique<CLink>();
            if (!ar.ReadDWord(index) || !link->Serialize(ar) || ar.Remaining() != 0 ||
                index > links.size()) {
                return false;
            }
            // The list position comes from the record's index and not from the serialized link.
            link->m_iListID = static_cast<int>(index);
            // An index equal to the size appends, a smaller one replaces the link there; a larger
            // one was refused above, as it would leave a gap.
            if (index == links.size()) {
                links.push_back(std::move(link));
            } else {
                links[index] = std::move(link);
            }
            return true;
        }
        case CJournal::kLinkChanged: {
            // Read into locals first: a record that breaks off after the size must not leave a
            // half-changed link.
            int id = 0, size = 0, reget = 0;
            std::string status, error;
            if (!ar.ReadDWord(index) || !ar.ReadInt(id) || !ar.ReadInt(size) ||
                !GetText(ar, status) || !GetText(ar, error) || !GetSmallInt(ar, reget) ||
                ar.Remaining() != 0 || index >= links.size()) {
                return false;
            }
            CLink& link = *links[index];
            link.SetState(id, size, std::move(status), std::move(error));
            link.m_iReget = reget;
            return true;
        }
        case CJournal::kListReset:
            if (body.size() != 1) return false;
            links.clear();
            return true;
        case CJournal::kFolded:
            // Changes nothing in the list; it only matters to Replay when it looks for the
            // starting record.
            return body.size() == kFoldedBody;
        case CJournal::kLinksRemoved: {
            std::uint32_t before = 0;
            CRemovedLinks removed;
            // Indexes mean something only for the list they were taken from, so the recorded
            // length must match the present one. Version 1 has no removals, so this kind is
            // malformed there.
            if (version < 2 || !ar.ReadDWord(before) || before != links.size() ||
                !ReadRemoved(ar, links.size(), removed)) {
                return false;
            }
            return RemoveLinksAt(links, removed);
        }
        default:
            return false;
    }
}

}  // namespace

void CJournal::AppendHeader(std::string& out, const CStoreIdentity& base) {
    const std::size_t start = out.size();
    out.append(kMagic, sizeof kMagic);
    PutU32(out, kVersion);
    PutU64(out, base.m_nSize);
    PutU64(out, base.m_nHash);
    // Covers the 28 bytes before it: magic 8, version 4, size 8 and hash 8. `start` is used
    // because `out` may already hold other bytes.
    PutU32(out, Check(std::string_view(out.data() + start, out.size() - start)));
}

bool CJournal::AppendLinkAdded(std::string& out, std::size_t index, const CLink& link) {
    const std::size_t start = BeginRecord(out, kLinkAdded);
    PutU32(out, static_cast<std::uint32_t>(index));
    CArchiveWriter ar(out);
    link.Serialize(ar);
    // Tested after writing, because Failed() is known only then. An index too large for four bytes
    // was cut by the cast above, so that record is dropped as well, and `out` ends where it began.
    if (ar.Failed() || index > 0xFFFFFFFFu) {
        out.resize(start);
        return false;
    }
    Frame(out, start);
    return true;
}

bool CJournal::AppendLinkChanged(std::string& out, std::size_t index, const CLink& link) {
    const std::size_t start = BeginRecord(out, kLinkChanged);
    PutU32(out, static_cast<std::uint32_t>(index));
    CArchiveWriter ar(out);
    // Only the fields that Apply reads back are written, in the same order; a field added here
    // needs its counterpart there.
    ar.WriteInt(link.m_iID);
    ar.WriteInt(link.m_iSize);
    PutText(out, ar, link.Status());
    PutText(out, ar, link.Error());
    PutSmallInt(out, ar, link.m_iReget);
    if (ar.Failed() || index > 0xFFFFFFFFu) {
        out.resize(start);
        return false;
    }
    Frame(out, start);
    return true;
}

void CJournal::AppendListReset(std::string& out) {
    // The body is the kind byte alone, and Apply insists on that.
    Frame(out, BeginRecord(out, kListReset));
}

bool CJournal::AppendLinksRemoved(std::string& out, std::size_t countBefore,
                                  const std::vector<std::uint32_t>& removed) {
    if (countBefore > 0xFFFFFFFFu) return false;
    const std::size_t start = BeginRecord(out, kLinksRemoved);
    PutU32(out, static_cast<std::uint32_t>(countBefore));
    const std::size_t runsAt = out.size();
    // Holds the place of the run count, which is known only after the loop.
    PutU32(out, 0);
    std::uint32_t runs = 0;
    // Joins consecutive indexes into runs of first index and length: 2, 3, 4, 7 becomes (2, 3) and
    // (7, 1). `removed` has to be ascending and free of duplicates, or ReadRemoved will refuse the
    // record.
    for (std::size_t i = 0; i < removed.size();) {
        std::size_t j = i + 1;
        while (j < removed.size() && removed[j] == removed[j - 1] + 1) ++j;
        PutU32(out, removed[i]);
        PutU32(out, static_cast<std::uint32_t>(j - i));
        ++runs;
        i = j;
    }
    // Must come before Frame, whose check covers these bytes too.
    for (int b = 0; b < 4; ++b) out[runsAt + b] = static_cast<char>((runs >> (8 * b)) & 0xFF);
    Frame(out, start);
    return true;
}

void CJournal::AppendFolded(std::string& out, const CStoreIdentity& newBase, std::uint64_t from) {
    const std::size_t start = BeginRecord(out, kFolded);
    PutU64(out, newBase.m_nSize);
    PutU64(out, newBase.m_nHash);
    // The offset of the first record that still has to be applied over the new base. Replay
    // accepts it only if a record starts exactly there, at or before this one.
    PutU64(out, from);
    Frame(out, start);
}

CJournal::CReplay CJournal::Replay(std::string_view journal, const CStoreIdentity& linksFile,
                                   CLinkArray& links) {
    CReplay r;
    // The size test stands first, since the reads after it assume a full header.
    if (journal.size() < kHeaderSize || std::memcmp(journal.data(), kMagic, sizeof kMagic) != 0 ||
        GetLE(journal, 8, 4) < kFirstVersion || GetLE(journal, 8, 4) > kVersion ||
        GetLE(journal, 28, 4) != Check(journal.substr(0, 28))) {
        return r;  // kBadHeader
    }
    const auto version = static_cast<std::uint32_t>(GetLE(journal, 8, 4));
    std::vector<CRecord> records;
    r.m_nGoodEnd = ScanRecords(journal, records, r.m_eEnd);
    r.m_nRecords = records.size();

    // Which records apply: all of them over the file the header names; over a file that a
    // "folded" record names, those from its offset on (the last such record counts).
    const CStoreIdentity header{GetLE(journal, 12, 8), GetLE(journal, 20, 8)};
    std::size_t first = 0;
    if (header != linksFile) {
        bool found = false;
        // Goes backwards so that the latest matching record wins. One whose `from` hits no
        // boundary is passed over and the search goes on to earlier ones.
        for (std::size_t i = records.size(); i-- > 0 && !found;) {
            const std::string_view body = records[i].m_body;
            if (static_cast<std::uint8_t>(body[0]) != kFolded || body.size() != kFoldedBody) {
                continue;
            }
            const CStoreIdentity named{GetLE(body, 1, 8), GetLE(body, 9, 8)};
            const std::uint64_t from = GetLE(body, 17, 8);
            if (named != linksFile) continue;
            // `from` must be a record boundary at or before the folded record.
            for (std::size_t j = 0; j <= i; ++j) {
                // With records at 100, 160 and 240, the last one folded with `from` 160, `first`
                // becomes 1 and replay starts at 160.
                if (records[j].m_nOffset == from) {
                    first = j;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            // Returns before a record has been applied, so `links` is as the caller gave it.
            r.m_eOutcome = CReplay::kNotThisBase;
            return r;
        }
        r.m_bFromFold = true;
    }
    r.m_eOutcome = CReplay::kApplied;
    for (std::size_t i = first; i < records.size(); ++i) {
        if (!Apply(records[i].m_body, links, version)) {
            // Later records build on this one, so replay stops here. Those already applied stay in
            // the list, and m_nGoodEnd moves back to the start of the refused record, while
            // m_nRecords still counts what the scan found.
            r.m_eEnd = CReplay::kDamaged;
            r.m_nGoodEnd = records[i].m_nOffset;
            break;
        }
        // Folded records are left out of the count, as they change no link.
        if (static_cast<std::uint8_t>(records[i].m_body[0]) != kFolded) ++r.m_nApplied;
    }
    return r;
}
