// Where the save thread puts the stores: data.ini written whole, the link list's journal
// appended to, links.dat written whole now and then (model/JournalFile.h). Tests put their
// own target in its place.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/JournalFile.h"
#include "model/Stores.h"

// One file written whole: its full path (file-system bytes) and its content.
struct CSaveFile {
    std::string path;
    std::string bytes;
};

// Runs on the save thread, one call at a time (or on the UI thread while that one is idle).
class ISaveTarget {
public:
    virtual ~ISaveTarget() = default;
    virtual CSaveResult WriteSettings(const CSaveFile& file) = 0;
    // The journal's operations, as CJournalFile has them.
    virtual CSaveResult AppendRecords(std::string_view records, bool& written) = 0;
    virtual void BreakJournal() = 0;
    virtual void BeginFold() = 0;
    virtual CJournalFile::CFold Fold(const std::vector<std::string>& pieces, bool last) = 0;
};

// The real files: data.ini through WriteFileAtomically, the list through a CJournalFile.
class CFileSaveTarget : public ISaveTarget {
public:
    CFileSaveTarget(std::string linksPath, std::string journalPath,
                    const CJournalFile::CStart& start);

    CSaveResult WriteSettings(const CSaveFile& file) override;
    CSaveResult AppendRecords(std::string_view records, bool& written) override;
    void BreakJournal() override;
    void BeginFold() override;
    CJournalFile::CFold Fold(const std::vector<std::string>& pieces, bool last) override;

private:
    CJournalFile m_journal;
};
