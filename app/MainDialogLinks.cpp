// The main window's link list: the rows of the links and the links made from a URL. The
// clipboard capture that the "Zwischenablage" box switches joins here.
#include "app/MainDialog.h"

#include "app/LinkListModel.h"
#include "app/MainDialogIds.h"

using namespace MainDialogIds;

void CMainDialog::RouteLinkCommands() {
    OnCommand(kIdClipboard, [this] { OnClipboardCheck(); });
}

void CMainDialog::OnClipboardCheck() {
    // The box's state goes into m_bClipboard at once: every later exchange towards the window
    // (each status change) writes the member back, and would otherwise clear a ticked box.
    // The capture that the box switches comes with the link intake.
    UpdateData(true);
}

void CMainDialog::AddLink(std::string url) {
    auto link = std::make_unique<CLink>(std::move(url), 0, 0, "local");
    std::string dir;
    int tries = 0;
    int downloads = 0;
    int priority = 0;
    m_data.GetDownloadOptions(dir, tries, downloads, priority);
    link->SetOptions(std::move(dir), tries, downloads, priority);
    m_links.push_back(std::move(link));
    CLink* added = m_links.back().get();
    added->m_iListID = static_cast<int>(m_links.size()) - 1;
    InsertListEntry(added);
}

void CMainDialog::InsertListEntry(CLink* link) {
    // Rows always follow the array: a link's row is its index, so it is placed at the end
    // (links are only appended), whatever m_iListID said before.
    int row = static_cast<int>(m_links.size()) - 1;
    if (row < 0 || m_links[static_cast<std::size_t>(row)].get() != link) {
        for (std::size_t i = 0; i < m_links.size(); ++i) {
            if (m_links[i].get() == link) {
                row = static_cast<int>(i);
                break;
            }
        }
    }
    link->m_iListID = row;
    m_listModel->RowAppended();
    StoresChanged();
}

bool CMainDialog::UpdateListEntry(CLink* link) {
    m_listModel->RowChanged(link->m_iListID);
    StoresChanged();
    return true;
}
