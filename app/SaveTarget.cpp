// The stores' files as the save thread writes them.
#include "app/SaveTarget.h"

// Passes the save thread's calls straight through: the settings file is replaced in one atomic
// write, while everything about the link list goes to one journal object, which learns here what
// the disk already holds, before any append or fold.
CFileSaveTarget::CFileSaveTarget(std::string linksPath, std::string journalPath,
                                 const CJournalFile::CStart& start)
    : m_journal(std::move(linksPath), std::move(journalPath)) {
    m_journal.Start(start);
}

CSaveResult CFileSaveTarget::WriteSettings(const CSaveFile& file) {
    return WriteFileAtomically(file.path, file.bytes);
}

CSaveResult CFileSaveTarget::AppendRecords(std::string_view records, bool& written) {
    return m_journal.Append(records, written);
}

void CFileSaveTarget::BreakJournal() {
    m_journal.Break();
}

void CFileSaveTarget::BeginFold() {
    m_journal.BeginCarry();
}

CJournalFile::CFold CFileSaveTarget::Fold(const std::vector<std::string>& pieces, bool last) {
    return m_journal.Fold(pieces, last);
}
