// The journal's file operations on the save thread: create, append and flush, and the steps
// of a full save of links.dat with the journal that follows it.
#include "model/JournalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "model/Journal.h"
#include "model/StoreReader.h"

namespace {

CSaveResult Failed(const std::string& path, int err) {
    return CSaveResult{false, path, SystemErrorText(err != 0 ? err : EIO)};
}

}  // namespace

CJournalFile::CJournalFile(std::string linksPath, std::string journalPath, bool flushToDisk)
    : m_strLinks(std::move(linksPath)),
      m_strJournal(std::move(journalPath)),
      m_bFlush(flushToDisk) {}

CJournalFile::~CJournalFile() {
    Close();
}

void CJournalFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void CJournalFile::Start(const CStart& start) {
    Close();
    m_eState = start.m_eState;
    m_base = start.m_base;
    struct stat st {};
    m_bOnDisk = ::lstat(m_strJournal.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    m_nSize = start.m_eState == CStart::kOpen ? start.m_nSize
              : m_bOnDisk                     ? static_cast<std::uint64_t>(st.st_size)
                                              : 0;
    if (m_eState == CStart::kOpen) {
        m_fd = ::open(m_strJournal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        // Not there after all: the next append starts a journal over the same links.dat.
        if (m_fd < 0) m_eState = CStart::kNoJournal;
    }
    m_bCarrying = false;
    m_carry.clear();
}

CSaveResult CJournalFile::CreateJournal(const CStoreIdentity& base, std::string_view records) {
    Close();
    std::string head;
    CJournal::AppendHeader(head, base);
    const std::vector<std::string> pieces = {head, std::string(records)};
    CSaveResult r = WriteFileAtomically(m_strJournal, pieces, m_bFlush);
    if (!r.m_bOk) return r;
    m_bOnDisk = true;
    m_nSize = head.size() + records.size();
    m_fd = ::open(m_strJournal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (m_fd < 0) return Failed(m_strJournal, errno);
    return r;
}

CSaveResult CJournalFile::AppendRaw(std::string_view bytes) {
    if (m_fd < 0) {
        m_fd = ::open(m_strJournal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_fd < 0) return Failed(m_strJournal, errno);
    }
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Failed(m_strJournal, n == 0 ? ENOSPC : errno);
        p += n;
        left -= static_cast<std::size_t>(n);
        m_nSize += static_cast<std::uint64_t>(n);
    }
    if (m_bFlush && ::fdatasync(m_fd) != 0) return Failed(m_strJournal, errno);
    return CSaveResult{true, m_strJournal, {}};
}

CSaveResult CJournalFile::Append(std::string_view records, bool& written) {
    written = false;
    if (m_bCarrying && !m_bCarryCut) m_carry.append(records);
    if (records.empty()) {
        written = m_eState != CStart::kStale;
        return CSaveResult{true, m_strJournal, {}};
    }
    if (m_eState == CStart::kStale) return CSaveResult{true, m_strJournal, {}};
    CSaveResult r =
        m_eState == CStart::kNoJournal ? CreateJournal(m_base, records) : AppendRaw(records);
    if (!r.m_bOk) {
        // What the journal's end now holds is unknown: only a full save is sure.
        m_eState = CStart::kStale;
        return r;
    }
    m_eState = CStart::kOpen;
    written = true;
    return r;
}

void CJournalFile::Break() {
    m_eState = CStart::kStale;
    if (m_bCarrying) m_bCarryCut = true;
}

void CJournalFile::BeginCarry() {
    m_bCarrying = true;
    m_bCarryCut = false;
    m_carry.clear();
    // Where the records kept from here on will be in the journal on disk; unknown while
    // stale (none are written then).
    switch (m_eState) {
        case CStart::kOpen:
            m_nCarryFrom = m_nSize;
            break;
        case CStart::kNoJournal:
            m_nCarryFrom = CJournal::kHeaderSize;
            break;
        case CStart::kStale:
            m_nCarryFrom = UINT64_MAX;
            break;
    }
}

CJournalFile::CFold CJournalFile::Fold(const std::vector<std::string>& pieces, bool last) {
    CFold fold;
    CStagedFile staged;
    fold.m_result = StageFile(m_strLinks, pieces, staged, m_bFlush);
    if (!fold.m_result.m_bOk) return fold;
    fold.m_nLinksBytes = staged.m_identity.m_nSize;

    // The journal on disk learns of the new file before it takes links.dat's place: a crash
    // right after the rename then still finds which of its records the new file lacks.
    if (m_bOnDisk) {
        std::string folded;
        const bool carriedInFile = m_bCarrying && m_eState == CStart::kOpen &&
                                   m_nCarryFrom != UINT64_MAX && m_nCarryFrom <= m_nSize;
        CJournal::AppendFolded(folded, staged.m_identity, carriedInFile ? m_nCarryFrom : m_nSize);
        const CSaveResult marked = AppendRaw(folded);
        if (!marked.m_bOk) {
            DiscardStagedFile(staged);
            m_eState = CStart::kStale;
            fold.m_result = marked;
            return fold;
        }
    }
    fold.m_result = CommitStagedFile(staged, m_bFlush);
    if (!fold.m_result.m_bOk) return fold;

    // links.dat is the new file now.
    const bool keep = !last && m_bCarrying && !m_carry.empty();
    const bool cut = !last && m_bCarrying && m_bCarryCut;
    m_base = staged.m_identity;
    m_bCarrying = false;
    std::string carry = std::move(m_carry);
    m_carry.clear();
    if (keep) {
        const CSaveResult r = CreateJournal(m_base, carry);
        if (!r.m_bOk) {
            // The old journal with its "folded" record still holds the kept records.
            m_eState = CStart::kStale;
            fold.m_result = r;
            return fold;
        }
    } else {
        Close();
        if (m_bOnDisk && ::unlink(m_strJournal.c_str()) != 0 && errno != ENOENT) {
            m_eState = CStart::kStale;
            fold.m_result = Failed(m_strJournal, errno);
            return fold;
        }
        m_bOnDisk = false;
        m_nSize = 0;
    }
    m_eState = cut ? CStart::kStale : keep ? CStart::kOpen : CStart::kNoJournal;
    fold.m_nJournalBytes = m_nSize;
    return fold;
}

CJournalFile::CLoad CJournalFile::Load(const std::string& journalPath, const CLoadResult& linksFile,
                                       CLinkArray& links) {
    CLoad load;
    const bool linksOk = linksFile.m_eState == CLoadResult::kOk;
    const CStart fromLinks =
        linksOk ? CStart{CStart::kNoJournal, linksFile.m_identity, 0} : CStart{};
    load.m_start = fromLinks;
    auto putAside = [&](CLoad::EState state) {
        load.m_eState = state;
        load.m_strAsidePath = MoveDamagedAside(journalPath, load.m_strError);
    };

    CStoreReader::CFileBytes bytes;
    if (const int err = CStoreReader::ReadFile(journalPath, bytes, 1); err != 0) {
        if (err != ENOENT) {
            const std::string reason = SystemErrorText(err);
            putAside(CLoad::kUnreadable);
            load.m_strError = reason;
        }
        return load;
    }
    if (!linksOk) {
        load.m_eWhy = CLoad::kNoLinksFile;
        putAside(CLoad::kForeign);
        return load;
    }
    load.m_replay = CJournal::Replay(bytes.View(), linksFile.m_identity, links);
    const CJournal::CReplay& r = load.m_replay;
    if (r.m_eOutcome != CJournal::CReplay::kApplied) {
        load.m_eWhy =
            r.m_eOutcome == CJournal::CReplay::kBadHeader ? CLoad::kNotAJournal : CLoad::kOtherFile;
        putAside(CLoad::kForeign);
        return load;
    }
    if (r.m_eEnd == CJournal::CReplay::kDamaged) {
        putAside(CLoad::kDamaged);
        load.m_start = CStart{};  // the list is more than links.dat holds: a full save first
        return load;
    }
    load.m_eState = CLoad::kReplayed;
    // A torn end goes, so that records appended later are not hidden behind it.
    bool cut = true;
    if (r.m_eEnd == CJournal::CReplay::kTornTail) {
        cut = ::truncate(journalPath.c_str(), static_cast<off_t>(r.m_nGoodEnd)) == 0;
    }
    if (r.m_bFromFold || !cut) {
        // Over a newer links.dat than its header names: kept for its records until the next
        // full save, which comes first.
        load.m_start = CStart{};
    } else {
        load.m_start = CStart{CStart::kOpen, linksFile.m_identity, r.m_nGoodEnd};
    }
    return load;
}
