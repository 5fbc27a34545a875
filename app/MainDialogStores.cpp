// The main window's stores: reading them at start (links.dat, then the journal of the changes
// a crash kept from it) with a report on damaged files, what the background save writes
// (data.ini whole, a journal record per change of the list, links.dat whole in slices now
// and then), saving now, and "reset Liste ".
#include "app/MainDialog.h"

#include <QTimer>

#include <algorithm>

#include "app/LinkListModel.h"
#include "app/MainDialogIds.h"
#include "app/PasswordKeeper.h"
#include "app/SaveMessages.h"
#include "app/UiText.h"
#include "model/Journal.h"

using namespace MainDialogIds;
using UiText::PathText;
using UiText::SystemText;

namespace {
// About 2 to 3 ms of serialising: the window answers between slices even with a million links.
constexpr std::size_t kLinksPerSlice = 20000;
// More links than this appended at once, and more than the list had: not worth a journal
// record each, links.dat is written whole instead.
constexpr std::size_t kJournalAppendLimit = 10000;
// How long the status line says that the stores are saved again.
constexpr int kSavedAgainShownMs = 15000;
}  // namespace

void CMainDialog::RouteStoreCommands() {
    OnCommand(kIdReset, [this] { ResetList(); });
}

bool CMainDialog::LoadStores() {
    // What an earlier run left of a save it could not finish (it was killed between writing
    // and renaming); the store itself is whole.
    RemoveStaleTempFiles(m_strStartDir, {kSettingsFileName, kLinksFileName, kJournalFileName});

    const CLoadResult settings = LoadSettings(JoinPath(m_strStartDir, kSettingsFileName), m_data);
    // An old data.ini held the password in clear: it moves to the password store and leaves
    // the file with the next save. Otherwise the store is asked for it.
    const bool passwordInFile =
        (settings.m_eState == CLoadResult::kOk || settings.m_eState == CLoadResult::kDamaged) &&
        settings.m_bPasswordInFile;
    // A damaged one was moved aside with the password in it: it comes out of that file once
    // the password store holds it (OnFilePasswordStored).
    m_strPasswordAside = passwordInFile ? settings.m_strDamagedPath : std::string();
    m_passwordKeeper->SettingsLoaded(passwordInFile);
    if (passwordInFile) {
        m_saver->SettingsChanged();
    }

    CLinkArray loaded;
    const std::string linksPath = JoinPath(m_strStartDir, kLinksFileName);
    const std::string journalPath = JoinPath(m_strStartDir, kJournalFileName);
    // A loaded link's row is its index, whatever the file says.
    const CLoadResult links = LoadLinks(linksPath, loaded, ELinkIds::kRowIndex);
    // The changes that a crash kept from reaching links.dat.
    const CJournalFile::CLoad journal = CJournalFile::Load(journalPath, links, loaded);
    const bool listRead = links.m_eState == CLoadResult::kOk ||
                          links.m_eState == CLoadResult::kDamaged ||
                          journal.m_eState == CJournalFile::CLoad::kReplayed ||
                          journal.m_eState == CJournalFile::CLoad::kDamaged;
    if (listRead) {
        m_listModel->BeforeLinksGo();
        m_links = std::move(loaded);
        ++m_iListGeneration;
        m_listModel->RowsLoaded();
        ShowCounts();
    }
    m_saver->Start(std::make_unique<CFileSaveTarget>(linksPath, journalPath, journal.m_start),
                   journal.m_start, links.m_identity.m_nSize);
    // From here on the stores hold what the user has: a save (the end of the program while
    // the report below is open, too) keeps it.
    m_eLife = ELife::kRunning;
    ReportLoad(settings, links, journal);
    return links.m_eState == CLoadResult::kOk || links.m_eState == CLoadResult::kDamaged;
}

namespace {

// The end of a report on a damaged store: where it went, or why it is still in its place.
CText AsideText(const std::string& aside, const std::string& asideError) {
    if (!aside.empty()) {
        return KX_TR("\nDie Datei wurde nach „%1“ verschoben.").Arg(PathText(aside));
    }
    return KX_TR(
               "\nSie konnte nicht beiseitegelegt werden (%1) und wird beim nächsten Speichern "
               "ersetzt.")
        .Arg(SystemText(asideError));
}

}  // namespace

CText CMainDialog::JournalReport(const CJournalFile::CLoad& journal) const {
    const std::string path = PathText(JoinPath(m_strStartDir, kJournalFileName));
    CText part;
    switch (journal.m_eState) {
        case CJournalFile::CLoad::kNone:
        case CJournalFile::CLoad::kReplayed:
            return {};
        case CJournalFile::CLoad::kForeign:
            if (journal.m_eWhy == CJournalFile::CLoad::kNotAJournal) {
                part =
                    KX_TR("Die Datei „%1“ ist kein Journal der Linkliste und wurde nicht gelesen.")
                        .Arg(path);
            } else if (journal.m_eWhy == CJournalFile::CLoad::kNoLinksFile) {
                part = KX_TR(
                           "Die Datei „%1“ enthält Änderungen an einer „links.dat“, die fehlt oder "
                           "beschädigt ist; sie wurden nicht übernommen.")
                           .Arg(path);
            } else {
                part = KX_TR(
                           "Die Datei „%1“ gehört zu einer anderen Fassung von „links.dat“; ihre "
                           "Änderungen wurden nicht übernommen.")
                           .Arg(path);
            }
            break;
        case CJournalFile::CLoad::kDamaged:
            part =
                KX_TR(
                    "Die Datei „%1“ ist beschädigt. Übernommen wurden %2 Änderungen; die übrigen "
                    "fehlen in der Liste.")
                    .Arg(path)
                    .Arg(UiText::Number(journal.m_replay.m_nApplied));
            break;
        case CJournalFile::CLoad::kUnreadable:
            part = KX_TR(
                       "Die Datei „%1“ konnte nicht gelesen werden (%2). Die Änderungen seit dem "
                       "letzten vollständigen Speichern fehlen in der Liste.")
                       .Arg(path)
                       .Arg(SystemText(journal.m_strError));
            break;
    }
    return part + AsideText(journal.m_strAsidePath, journal.m_strError);
}

void CMainDialog::ReportLoad(const CLoadResult& settings, const CLoadResult& links,
                             const CJournalFile::CLoad& journal) {
    CText report;
    auto describe = [&](const CLoadResult& r, const char* name, bool isLinks) {
        const std::string path = PathText(JoinPath(m_strStartDir, name));
        CText part;
        std::string aside = r.m_strDamagedPath;
        std::string asideError = r.m_strError;
        if (r.m_eState == CLoadResult::kDamaged) {
            part = KX_TR("Die Datei „%1“ ist beschädigt. ").Arg(path);
            part += (isLinks ? KX_TR("Gelesen wurden %1 von %2 Links; sie stehen in der Liste.")
                             : KX_TR("Gelesen wurden %1 von %2 Einstellungen; die übrigen haben "
                                     "ihre Standardwerte."))
                        .Arg(UiText::Number(r.m_parse.m_nKept))
                        .Arg(UiText::Number(r.m_parse.m_nExpected));
        } else if (r.m_eState == CLoadResult::kUnreadable) {
            part = KX_TR("Die Datei „%1“ konnte nicht gelesen werden (%2). ")
                       .Arg(path)
                       .Arg(SystemText(r.m_strError));
            part += isLinks ? KX_TR("Die Liste beginnt leer.")
                            : KX_TR("Es gelten die Standardeinstellungen.");
            // The file may still hold the user's data: put it aside, so that the next save
            // does not replace it.
            asideError.clear();
            aside = MoveDamagedAside(JoinPath(m_strStartDir, name), asideError);
        } else {
            return;
        }
        part += AsideText(aside, asideError);
        if (!isLinks && r.m_bPasswordInFile && !aside.empty()) {
            part += KX_TR(
                "\nSobald der Schlüsselbund das Passwort daraus aufgenommen hat, wird es aus der "
                "beiseitegelegten Datei entfernt.");
        }
        if (!report.Empty()) {
            report += CText::Value("\n\n");
        }
        report += part;
    };
    describe(settings, kSettingsFileName, false);
    describe(links, kLinksFileName, true);
    if (const CText part = JournalReport(journal); !part.Empty()) {
        if (!report.Empty()) {
            report += CText::Value("\n\n");
        }
        report += part;
    }
    if (!report.Empty()) {
        MessageBox(report, KX_TR("Error"), MB_OK | MB_ICONERROR);
    }
}

bool CMainDialog::SettingsBytes(CSaveFile& file) {
    m_passwordKeeper->StoreIfChanged();
    file.path = JoinPath(m_strStartDir, kSettingsFileName);
    return SettingsToBytes(m_data, file.bytes);
}

CSaveScheduler::EStep CMainDialog::SerializeLinksStep(std::vector<std::string>& pieces) {
    if (!pieces.empty() && m_iSerializeGeneration != m_iListGeneration) {
        pieces.clear();  // the list was reset under this save: its slices point at gone links
        return CSaveScheduler::EStep::kListReset;
    }
    if (pieces.empty()) {
        m_iSerializeGeneration = m_iListGeneration;
        m_nSerializeCount = m_links.size();
        m_nSerializePos = 0;
        m_bSerializeLinksFailed = !AppendLinksCount(m_nSerializeCount, pieces.emplace_back());
    }
    const std::size_t end = std::min(m_nSerializePos + kLinksPerSlice, m_nSerializeCount);
    if (!m_bSerializeLinksFailed && end > m_nSerializePos) {
        // Each slice in a buffer of its own: the save thread writes them one after the other.
        if (!AppendLinkObjects(m_links, m_nSerializePos, end, pieces.emplace_back())) {
            m_bSerializeLinksFailed = true;
        }
    }
    m_nSerializePos = end;
    if (m_nSerializePos < m_nSerializeCount) {
        return CSaveScheduler::EStep::kMore;
    }
    // A text too long for the file format: the old links.dat stays.
    return m_bSerializeLinksFailed ? CSaveScheduler::EStep::kTooLong
                                   : CSaveScheduler::EStep::kWhole;
}

void CMainDialog::StoresChanged() {
    // Before the stores are read a save would replace them; once the window has ended
    // nothing more is written. Both files whole: the caller does not say what changed.
    if (Journaling()) {
        m_saver->SettingsChanged();
        m_saver->LinksRewritten();
    }
}

bool CMainDialog::Journaling() const {
    return m_eLife == ELife::kRunning || m_eLife == ELife::kClosing;
}

void CMainDialog::JournalAppended(std::size_t first) {
    if (!Journaling() || first >= m_links.size()) return;
    const std::size_t count = m_links.size() - first;
    if (count > kJournalAppendLimit && count * 2 > m_links.size()) {
        m_saver->LinksRewritten();
        return;
    }
    m_saver->LinksChanged([&](std::string& records) {
        for (std::size_t i = first; i < m_links.size(); ++i) {
            if (!CJournal::AppendLinkAdded(records, i, *m_links[i])) return false;
        }
        return true;
    });
}

void CMainDialog::JournalChanged(const CLink& link) {
    if (!Journaling() || link.m_iListID < 0 ||
        static_cast<std::size_t>(link.m_iListID) >= m_links.size()) {
        return;
    }
    m_saver->LinksChanged([&](std::string& records) {
        return CJournal::AppendLinkChanged(records, static_cast<std::size_t>(link.m_iListID), link);
    });
}

CSaveResult CMainDialog::FlushStores(CSaveScheduler::CFlushReport* report) {
    // Both files whole at the end, even when nothing changed since the last save; the
    // journal goes.
    return m_saver->FlushNow(report);
}

bool CMainDialog::SaveStores() {
    CSaveScheduler::CFlushReport report;
    const CSaveResult result = FlushStores(&report);
    if (!result.m_bOk) {
        MessageBox(SaveMessages::EndReport(report), KX_TR("Error"), MB_OK | MB_ICONERROR);
    }
    return result.m_bOk;
}

void CMainDialog::OnBackgroundSaveFailed(const CSaveResult& failure) {
    if (m_eLife != ELife::kRunning) {
        return;
    }
    // The status line follows every file that fails; the box comes once per run of
    // failures, however often the save is tried meanwhile.
    m_statusLine.m_saveNotice = SaveMessages::RetryingStatus(m_saver->Failing());
    ++m_saveTrouble.m_uNotice;
    ShowStatusLine();
    if (m_saveTrouble.m_bBoxShown || m_saveTrouble.m_bBoxOpen) {
        return;
    }
    m_saveTrouble.m_bBoxShown = true;
    m_saveTrouble.m_bBoxOpen = true;
    MessageBox(SaveMessages::FailureBox(failure, m_saver->RetryGap()), KX_TR("Error"),
               MB_OK | MB_ICONERROR);
    m_saveTrouble.m_bBoxOpen = false;
}

void CMainDialog::OnSavedAgain(bool settings, bool list) {
    m_saveTrouble.m_bBoxShown = false;
    if (m_eLife != ELife::kRunning) {
        return;
    }
    m_statusLine.m_saveNotice = SaveMessages::SavedAgainStatus(settings, list);
    const unsigned notice = ++m_saveTrouble.m_uNotice;
    ShowStatusLine();
    // Good news need not stay: after a while the status line shows the state alone.
    QTimer::singleShot(kSavedAgainShownMs, this, [this, notice] {
        if (m_saveTrouble.m_uNotice != notice) return;
        m_statusLine.m_saveNotice = CText();
        ShowStatusLine();
    });
}

void CMainDialog::OnFilePasswordStored() {
    if (m_strPasswordAside.empty()) {
        return;
    }
    const std::string aside = std::move(m_strPasswordAside);
    m_strPasswordAside.clear();
    bool blanked = false;
    const CSaveResult r = BlankPasswordField(aside, blanked);
    if (!r.m_bOk && !blanked) {
        MessageBox(KX_TR("Das Passwort konnte nicht aus der beiseitegelegten Datei „%1“ entfernt "
                         "werden (%2).\nEs ist im Schlüsselbund gespeichert; die Datei ist nur für "
                         "Sie lesbar. Löschen Sie sie, sobald Sie sie nicht mehr brauchen.")
                       .Arg(UiText::PathText(aside))
                       .Arg(SystemText(r.m_strError)),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
    }
}

void CMainDialog::ResetList() {
    if (MessageBox(KX_TR("Alle Links gehen verloren!\nWollen Sie wirklich fortfahren?"),
                   KX_TR("Info"), MB_YESNO) != IDYES) {
        return;
    }
    // The filter's threads read the links: they stop before any link goes.
    m_listModel->BeforeLinksGo();
    m_links.clear();
    ++m_iListGeneration;
    m_listModel->AllRowsRemoved();
    ShowCounts();
    // The batch positions pointed into the old list.
    m_connection.ResetBatch(0);
    if (Journaling()) {
        m_saver->LinksChanged([](std::string& records) {
            CJournal::AppendListReset(records);
            return true;
        });
    }
}
