// The journal of the link list: "links.dat.journal" beside links.dat, our own file (the
// Windows version neither reads nor writes it). It holds the changes made since links.dat
// was last written whole, so that a change reaches the disk within about a second however
// long the list is, while links.dat itself is only rewritten now and then.
//
// Format (all numbers little-endian; a "string" is the archive string of links.dat):
//   header, 32 bytes:
//     "KAVEXJNL"  u32 version = 2  u64 size and u64 hash of the links.dat it applies to
//     (CStoreIdentity, model/StoreIdentity.h)  u32 check = low 32 bits of XXH64(bytes 0..27)
//   then records, each:
//     u32 n (length of the body, at least 1)  u32 check = low 32 bits of XXH64(body)
//     body: u8 kind, then
//       1 link added:   u32 index, the link's whole record as links.dat holds it
//       2 link changed: u32 index, i32 job ID, i32 size, text state word, text error text,
//                       small reget mark; a "text" is one byte: 1 "local", 2 "downloading",
//                       3 "finished", 4 "reget", 5 "no error", 6 "" (empty), or 0 and a
//                       string; a "small" is one byte 0 or 1, or 0xFF and an i32
//       3 list reset:   nothing (the list is empty afterwards)
//       4 folded:       u64 size, u64 hash of a new links.dat that holds every change of
//                       this journal before offset u64 `from` (a record boundary); written
//                       just before that file replaces links.dat
//       5 links removed: u32 length of the list before, u32 n, then n runs of u32 first
//                       index and u32 count, ascending and apart (version 2 on)
// Version 1 knows records 1 to 4; it is read as before. A reader that knows only version 1
// refuses a journal of version 2 as a whole instead of misreading its removals.
// Every record carries absolute values and the link's index ("added" puts the link at its
// index, appending when the index is the list's length), so replaying a record twice gives
// the same list; a removal names the list's length before it, so it applies only to the
// list it was made for (and the links after the removed ones move down). A journal is replayed only
// over the file it names: the one in its header (all its records), or the one a "folded" record
// names (the records from `from` on), which is what a crash between writing a new links.dat and
// replacing the journal leaves. The end of the file may be torn by a crash during an append: the
// last record runs past the end, fails its check, or only zero bytes follow. Anything else that
// fails is damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Link.h"
#include "model/StoreIdentity.h"

inline constexpr const char* kJournalFileName = "links.dat.journal";

class CJournal {
public:
    static constexpr std::size_t kHeaderSize = 32;
    static constexpr std::size_t kRecordFrame = 8;  // length and check before each body

    enum EKind : std::uint8_t {
        kLinkAdded = 1,
        kLinkChanged = 2,
        kListReset = 3,
        kFolded = 4,
        kLinksRemoved = 5,
    };

    // --- writing: each appends to `out`; false when a text is too long for the format
    static void AppendHeader(std::string& out, const CStoreIdentity& base);
    static bool AppendLinkAdded(std::string& out, std::size_t index, const CLink& link);
    static bool AppendLinkChanged(std::string& out, std::size_t index, const CLink& link);
    static void AppendListReset(std::string& out);
    // The links at `removed` (ascending) left a list of `countBefore` links. False when
    // there are more than the format holds.
    static bool AppendLinksRemoved(std::string& out, std::size_t countBefore,
                                   const std::vector<std::uint32_t>& removed);
    static void AppendFolded(std::string& out, const CStoreIdentity& newBase, std::uint64_t from);

    // --- reading
    struct CReplay {
        enum EOutcome {
            kApplied,      // the journal belongs to the file: its records were applied
            kNotThisBase,  // it names another links.dat: nothing applied
            kBadHeader,    // no journal header (too short, wrong mark, failed check)
        };
        enum EEnd {
            kComplete,  // every record was applied
            kTornTail,  // the last record was cut by a crash: dropped
            kDamaged,   // a record failed in the middle, or does not fit the list: it and
                        // everything after it was not applied
        };
        EOutcome m_eOutcome = kBadHeader;
        EEnd m_eEnd = kComplete;
        std::size_t m_nApplied = 0;    // records applied
        std::size_t m_nRecords = 0;    // complete records in the file
        std::uint64_t m_nGoodEnd = 0;  // offset after the last record that is whole and fits
        bool m_bFromFold = false;      // replayed from a "folded" record's offset
    };
    // Applies the journal's changes to `links`, which hold the links.dat named `linksFile`.
    static CReplay Replay(std::string_view journal, const CStoreIdentity& linksFile,
                          CLinkArray& links);
};
