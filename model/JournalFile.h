// The journal on disk as the save thread keeps it: which links.dat it applies to, whether
// records may be appended to it, and the records kept for the journal that follows a full
// save of links.dat under way. Used by one thread at a time: the save thread, or the UI
// thread while that one is idle.
//
// A full save ("fold") goes: the new links.dat is written beside the old one and flushed;
// a "folded" record naming it goes into the journal; the new file replaces links.dat; then
// a new journal with the records made since the save began replaces the old one (or the
// journal goes, when there are none). A crash between any two steps leaves files from which
// the start-up rebuilds the list (model/Journal.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/Journal.h"
#include "model/Link.h"
#include "model/StoreIdentity.h"
#include "model/Stores.h"

class CJournalFile {
public:
    // What is on disk when the program starts (see LoadJournal).
    struct CStart {
        enum EState {
            kNoJournal,  // links.dat (m_base) holds the list; the first append creates one
            kOpen,       // a journal over m_base of m_nSize bytes holds the list's changes
            kStale,      // the files do not hold the list: the next full save must come first
        };
        EState m_eState = kStale;
        CStoreIdentity m_base;
        std::uint64_t m_nSize = 0;
    };

    // What a full save did.
    struct CFold {
        CSaveResult m_result;
        std::uint64_t m_nLinksBytes = 0;    // the new links.dat
        std::uint64_t m_nJournalBytes = 0;  // the journal after it (0: none)
    };

    // What the start-up found of the journal.
    struct CLoad {
        enum EState {
            kNone,        // no journal: the list is links.dat
            kReplayed,    // its changes were applied (a torn last record, cut by a crash, dropped)
            kForeign,     // not applied (m_eWhy); moved to m_strAsidePath
            kDamaged,     // the changes before the damage were applied; moved aside
            kUnreadable,  // could not be read (m_strError); moved aside if it could be
        };
        enum EWhy {
            kOtherFile,    // it names another links.dat
            kNoLinksFile,  // links.dat is missing or damaged
            kNotAJournal,  // no journal header
        };
        EState m_eState = kNone;
        EWhy m_eWhy = kOtherFile;
        CJournal::CReplay m_replay;
        // Where the journal went; empty when it could not be moved (m_strError says why).
        std::string m_strAsidePath;
        std::string m_strError;
        CStart m_start;  // for Start()
    };

    // Reads the journal at `journalPath` and applies it to `links`, which LoadLinks has just
    // filled from links.dat with the result `linksFile`. A torn end is cut off the file; a
    // journal that does not apply or is damaged is moved aside (readable by its owner only).
    static CLoad Load(const std::string& journalPath, const CLoadResult& linksFile,
                      CLinkArray& links);

    // `flushToDisk` false only for measurements.
    CJournalFile(std::string linksPath, std::string journalPath, bool flushToDisk = true);
    ~CJournalFile();
    CJournalFile(const CJournalFile&) = delete;
    CJournalFile& operator=(const CJournalFile&) = delete;

    void Start(const CStart& start);

    // Appends whole records and flushes them to disk; creates the journal first when there is
    // none. While stale the records are not written (the next full save holds them); a
    // failure makes the journal stale. `written` tells whether they reached the disk.
    CSaveResult Append(std::string_view records, bool& written);
    // The list changed in a way the journal cannot hold (many links at once): stale until a
    // full save that began after this.
    void Break();
    // A full save begins: the list as it is from here on is what it writes; records from
    // here on are kept for the journal that follows it.
    void BeginCarry();
    // Writes links.dat whole from `pieces`, then the journal that follows it: the records
    // kept since BeginCarry, none when `last` (the program ends). On failure links.dat and
    // the journal are as they were.
    CFold Fold(const std::vector<std::string>& pieces, bool last);

    bool Appendable() const { return m_eState != CStart::kStale; }

private:
    CSaveResult CreateJournal(const CStoreIdentity& base, std::string_view records);
    CSaveResult AppendRaw(std::string_view bytes);
    void Close();

    std::string m_strLinks;
    std::string m_strJournal;
    bool m_bFlush;

    CStart::EState m_eState = CStart::kStale;
    CStoreIdentity m_base;
    int m_fd = -1;              // the journal open for appending, when there is one
    std::uint64_t m_nSize = 0;  // its length (0: none on disk)
    bool m_bOnDisk = false;     // a journal file is there (open or not)

    // A full save under way.
    bool m_bCarrying = false;
    bool m_bCarryCut = false;        // a Break came after BeginCarry: the carry ends there
    std::uint64_t m_nCarryFrom = 0;  // where the kept records start in the journal on disk
    std::string m_carry;
};
