// The link list's context menu (menu 137): "Update" asks for the state of one job, "Reget"
// has it downloaded again, both for the link at the list's selection mark; "Aus Liste
// entfernen" and "Copy Url to Clipboard" act on every selected row. With them the removal
// itself (also of the finished links, from "Datei") and the copy of URLs.
#include <QMenu>
#include <QPointer>

#include <string>

#include "app/LinkListModel.h"
#include "app/MainDialog.h"
#include "app/UiText.h"
#include "model/Journal.h"
#include "model/LinkQuery.h"
#include "platform/ClipboardWatcher.h"
#include "platform/ListCtrl.h"
#include "platform/MenuTemplate.h"
#include "platform/Resources.h"

using UiText::Grouped;
using UiText::Text;

namespace {

constexpr int kListMenu = 137;
enum : int { kCmdUpdateLink = 40022, kCmdReget = 40023, kCmdRemove = 40024, kCmdCopy = 40025 };

// The link whose row is at the selection mark, or nullptr. A link's m_iListID is its index,
// so the one link that can match is found at once.
CLink* LinkAt(const CLinkArray& links, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= links.size()) return nullptr;
    CLink* link = links[static_cast<std::size_t>(index)].get();
    return link->m_iListID == index ? link : nullptr;
}

}  // namespace

void CMainDialog::OnListRightClick(int row, const QPoint& clientPos) {
    if (row == -1) {
        return;  // below the last row, or an empty list
    }
    CMenuTemplate menuTemplate;
    QString error;
    if (!CResources::LoadMenu(kListMenu, menuTemplate, error)) {
        return;
    }
    QMenu menu(this);
    int chosen = 0;
    if (!menuTemplate.BuildPopup(menu, 0, [&chosen](int command) { chosen = command; })) {
        return;
    }
    QPointer<CMainDialog> self(this);
    menu.exec(m_listCtrl->viewport()->mapToGlobal(clientPos));
    if (self == nullptr) {
        return;
    }
    // The command runs once the menu has closed, as an ordinary command of the window.
    switch (chosen) {
        case kCmdUpdateLink:
            OnUpdateLink();
            break;
        case kCmdReget:
            OnReget();
            break;
        case kCmdRemove:
            OnRemoveSelected();
            break;
        case kCmdCopy:
            OnCopyUrls();
            break;
        default:
            break;
    }
}

void CMainDialog::OnUpdateLink() {
    const int mark = m_listCtrl->GetSelectionMark();
    if (CLink* link = LinkAt(m_links, m_listModel->LinkAt(mark))) {
        SendToServer(CServerConnection::kCommand, "STATUS " + std::to_string(link->GetID()));
    }
}

void CMainDialog::OnReget() {
    const int mark = m_listCtrl->GetSelectionMark();
    if (CLink* link = LinkAt(m_links, m_listModel->LinkAt(mark))) {
        link->SetReget(1);
        UpdateListEntry(link);
        SendToServer(CServerConnection::kSubmitBatch, std::string());
    }
}

CRemovedLinks CMainDialog::SelectedLinks() const {
    CRemovedLinks links;
    if (m_listCtrl == nullptr || m_listModel == nullptr) return links;
    for (const int row : m_listCtrl->SelectedRows()) {
        const int link = m_listModel->LinkAt(row);
        if (link >= 0) links.push_back(static_cast<std::uint32_t>(link));
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

void CMainDialog::OnRemoveSelected() {
    const CRemovedLinks selected = SelectedLinks();
    if (selected.empty()) return;
    if (selected.size() > 1) {
        const unsigned generation = m_iListGeneration;
        const CText question =
            KX_TR(
                "Sollen die %1 ausgewählten Links aus der Liste entfernt werden?\nAuf dem "
                "Server bleiben ihre Aufträge bestehen.")
                .Arg(Grouped(static_cast<long long>(selected.size())));
        if (MessageBox(question, KX_TR("Frage"), MB_YESNO) != IDYES) return;
        // The box ran its own loop: links may have come (their indexes are later ones), but
        // none went, unless the list was replaced.
        if (IsEnding() || generation != m_iListGeneration) return;
    }
    RemoveLinks(selected);
}

void CMainDialog::OnRemoveFinished() {
    CRemovedLinks finished;
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        if (ClassOf(*m_links[i]) == ELinkClass::kFinished) {
            finished.push_back(static_cast<std::uint32_t>(i));
        }
    }
    if (finished.empty()) {
        SetNotice(KX_TR("Die Liste hat keine fertigen Links."));
        return;
    }
    if (finished.size() > 1) {
        const unsigned generation = m_iListGeneration;
        const CText question =
            KX_TR(
                "Sollen die %1 fertigen Links (ohne Fehler) aus der Liste entfernt werden?\nAuf "
                "dem Server bleiben ihre Aufträge bestehen.")
                .Arg(Grouped(static_cast<long long>(finished.size())));
        if (MessageBox(question, KX_TR("Frage"), MB_YESNO) != IDYES) return;
        if (IsEnding() || generation != m_iListGeneration) return;
    }
    RemoveLinks(finished);
}

bool CMainDialog::RemoveLinks(const CRemovedLinks& removed) {
    if (removed.empty() || !IsRemovalOf(removed, m_links.size())) return false;
    const std::size_t before = m_links.size();
    // Where the user was: the first link after the first one removed takes the current row.
    const int nextLink = PositionAfterRemoval(static_cast<int>(removed.front()), removed);
    // The filter's threads read the links: they stop before any link goes.
    m_listModel->BeforeLinksGo();
    RemoveLinksAt(m_links, removed);
    // A save under way serialised the old list: its slices start anew.
    ++m_iListGeneration;
    m_listModel->LinksRemoved(removed);
    // Batch positions and the request in flight name links by their index.
    m_connection.LinksRemoved(removed);
    if (Journaling()) {
        m_saver->LinksChanged([&](std::string& records) {
            return CJournal::AppendLinksRemoved(records, before, removed);
        });
    }
    ShowCounts();
    const int row = m_listModel->RowOf(std::min(nextLink, static_cast<int>(m_links.size()) - 1));
    if (row >= 0) {
        m_listCtrl->setCurrentIndex(m_listModel->index(row, 0));
        m_listCtrl->SetSelectionMark(row);
    }
    SetNotice(removed.size() == 1 ? CText(KX_TR("1 Link aus der Liste entfernt."))
                                  : KX_TR("%1 Links aus der Liste entfernt.")
                                        .Arg(Grouped(static_cast<long long>(removed.size()))));
    return true;
}

void CMainDialog::OnCopyUrls() {
    if (m_listCtrl == nullptr) return;
    std::string text;
    std::size_t n = 0;
    for (const int row : m_listCtrl->SelectedRows()) {
        const int index = m_listModel->LinkAt(row);
        if (index < 0 || static_cast<std::size_t>(index) >= m_links.size()) continue;
        if (n++ > 0) text += '\n';
        text += m_links[static_cast<std::size_t>(index)]->URL();
    }
    if (n == 0) return;
    // As the capture will read it back: the same text is no new one to it.
    m_strClipboard = m_clipboard->Write(text);
    SetNotice(n == 1 ? CText(KX_TR("1 URL in die Zwischenablage kopiert."))
                     : KX_TR("%1 URLs in die Zwischenablage kopiert.")
                           .Arg(Grouped(static_cast<long long>(n))));
}
