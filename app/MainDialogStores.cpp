// The main window's stores: reading them at start with a report on damaged files, the
// background save in slices, saving now, and "reset Liste ".
#include "app/MainDialog.h"

#include <algorithm>

#include "app/LinkListModel.h"
#include "app/MainDialogIds.h"
#include "app/PasswordKeeper.h"
#include "app/UiText.h"

using namespace MainDialogIds;
using UiText::Format;
using UiText::Text;

namespace {
// About 2 to 3 ms of serialising: the window answers between slices even with a million links.
constexpr std::size_t kLinksPerSlice = 20000;
}  // namespace

void CMainDialog::RouteStoreCommands() {
    OnCommand(kIdReset, [this] { ResetList(); });
}

bool CMainDialog::LoadStores() {
    // What an earlier run left of a save it could not finish (it was killed between writing
    // and renaming); the store itself is whole.
    RemoveStaleTempFiles(m_strStartDir, {kSettingsFileName, kLinksFileName});

    const CLoadResult settings = LoadSettings(JoinPath(m_strStartDir, kSettingsFileName), m_data);
    // An old data.ini held the password in clear: it moves to the password store and leaves
    // the file with the next save. Otherwise the store is asked for it.
    const bool passwordInFile =
        (settings.m_eState == CLoadResult::kOk || settings.m_eState == CLoadResult::kDamaged) &&
        settings.m_bPasswordInFile;
    m_passwordKeeper->SettingsLoaded(passwordInFile);
    if (passwordInFile) {
        m_saver->Changed();
    }

    CLinkArray loaded;
    const CLoadResult links = LoadLinks(JoinPath(m_strStartDir, kLinksFileName), loaded);
    if (links.m_eState == CLoadResult::kOk || links.m_eState == CLoadResult::kDamaged) {
        m_links = std::move(loaded);
        ++m_iListGeneration;
        // A loaded link's row is its index, whatever the file says.
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            m_links[i]->m_iListID = static_cast<int>(i);
        }
        m_listModel->RowsLoaded();
    }
    // From here on the stores hold what the user has: a save (the end of the program while
    // the report below is open, too) keeps it.
    m_eLife = ELife::kRunning;
    ReportLoad(settings, links);
    return links.m_eState == CLoadResult::kOk || links.m_eState == CLoadResult::kDamaged;
}

void CMainDialog::ReportLoad(const CLoadResult& settings, const CLoadResult& links) {
    std::string report;
    auto describe = [&](const CLoadResult& r, const char* name, bool isLinks) {
        const std::string path = UiText::PathText(JoinPath(m_strStartDir, name));
        std::string part;
        std::string aside = r.m_strDamagedPath;
        std::string asideError = r.m_strError;
        if (r.m_eState == CLoadResult::kDamaged) {
            part = Format("Die Datei „%s“ ist beschädigt. ", path);
            if (isLinks) {
                part += Format("Gelesen wurden %s von %s Links; sie stehen in der Liste.",
                               UiText::Number(r.m_parse.m_nKept),
                               UiText::Number(r.m_parse.m_nExpected));
            } else {
                part += Format(
                    "Gelesen wurden %s von %s Einstellungen; die übrigen haben ihre "
                    "Standardwerte.",
                    UiText::Number(r.m_parse.m_nKept), UiText::Number(r.m_parse.m_nExpected));
            }
        } else if (r.m_eState == CLoadResult::kUnreadable) {
            part = Format("Die Datei „%s“ konnte nicht gelesen werden (%s). ", path,
                          Text(r.m_strError.c_str()));
            part += isLinks ? Text("Die Liste beginnt leer.")
                            : Text("Es gelten die Standardeinstellungen.");
            // The file may still hold the user's data: put it aside, so that the next save
            // does not replace it.
            asideError.clear();
            aside = MoveDamagedAside(JoinPath(m_strStartDir, name), asideError);
        } else {
            return;
        }
        if (!aside.empty()) {
            part += Format("\nDie Datei wurde nach „%s“ verschoben.", UiText::PathText(aside));
        } else {
            part += Format(
                "\nSie konnte nicht beiseitegelegt werden (%s) und wird beim nächsten Speichern "
                "ersetzt.",
                Text(asideError.c_str()));
        }
        if (!report.empty()) {
            report += "\n\n";
        }
        report += part;
    };
    describe(settings, kSettingsFileName, false);
    describe(links, kLinksFileName, true);
    if (!report.empty()) {
        MessageBox(report, "Error", MB_OK | MB_ICONERROR);
    }
}

bool CMainDialog::SerializeStoresStep(CSaveBatch& batch) {
    if (!batch.empty() && m_iSerializeGeneration != m_iListGeneration) {
        batch.clear();  // the list was reset under this save: its slices point at gone links
    }
    if (batch.empty()) {
        m_passwordKeeper->StoreIfChanged();
        CSaveFile settings{JoinPath(m_strStartDir, kSettingsFileName), {}};
        if (SettingsToBytes(m_data, settings.bytes)) {
            batch.push_back(std::move(settings));
        }
        batch.push_back(CSaveFile{JoinPath(m_strStartDir, kLinksFileName), {}});
        m_iSerializeGeneration = m_iListGeneration;
        m_nSerializeCount = m_links.size();
        m_nSerializePos = 0;
        m_bSerializeLinksFailed = !AppendLinksCount(m_nSerializeCount, batch.back().bytes);
    }
    const std::size_t end = std::min(m_nSerializePos + kLinksPerSlice, m_nSerializeCount);
    if (!m_bSerializeLinksFailed && end > m_nSerializePos) {
        // Each slice in a buffer of its own: joined on the save's worker thread.
        std::string& piece = batch.back().tail.emplace_back();
        if (!AppendLinkObjects(m_links, m_nSerializePos, end, piece)) {
            m_bSerializeLinksFailed = true;
        }
    }
    m_nSerializePos = end;
    if (m_nSerializePos < m_nSerializeCount) {
        return false;
    }
    if (m_bSerializeLinksFailed) {
        batch.pop_back();  // a text too long for the file format: keep the old links.dat
    }
    return true;
}

void CMainDialog::StoresChanged() {
    // Before the stores are read a save would replace them; once the window has ended
    // nothing more is written.
    if (m_eLife == ELife::kRunning || m_eLife == ELife::kClosing) {
        m_saver->Changed();
    }
}

CSaveResult CMainDialog::FlushStores() {
    // Always written at the end, even when nothing changed since the last save.
    m_saver->Changed();
    return m_saver->FlushNow();
}

bool CMainDialog::SaveStores() {
    const CSaveResult result = FlushStores();
    if (!result.m_bOk) {
        MessageBox(UiText::SaveFailure(result), "Error", MB_OK | MB_ICONERROR);
    }
    return result.m_bOk;
}

void CMainDialog::OnBackgroundSaveFailed(const CSaveResult& failure) {
    if (m_bSaveFailureShown || m_eLife != ELife::kRunning) {
        return;
    }
    m_bSaveFailureShown = true;
    MessageBox(
        UiText::SaveFailure(failure) + Text(" Beim nächsten Speichern wird es erneut versucht."),
        "Error", MB_OK | MB_ICONERROR);
}

void CMainDialog::ResetList() {
    if (MessageBox("Alle Links gehen verloren!\nWollen Sie wirklich fortfahren?", "Info",
                   MB_YESNO) != IDYES) {
        return;
    }
    m_links.clear();
    ++m_iListGeneration;
    m_listModel->AllRowsRemoved();
    // The batch positions pointed into the old list.
    m_connection.ResetBatch(0);
    StoresChanged();
}
