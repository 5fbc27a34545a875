// The link list's context menu (menu 137): "Update" asks for the state of one job, "Reget"
// has it downloaded again. Both act on the link at the list's selection mark.
#include <QMenu>
#include <QPointer>

#include <string>

#include "app/MainDialog.h"
#include "platform/ListCtrl.h"
#include "platform/MenuTemplate.h"
#include "platform/Resources.h"

namespace {

constexpr int kListMenu = 137;
enum : int { kCmdUpdateLink = 40022, kCmdReget = 40023, kCmdRemove = 40024 };

// The link whose row is at the selection mark, or nullptr. A link's m_iListID is its index,
// so the one link that can match is found at once.
CLink* LinkAtMark(const CLinkArray& links, int mark) {
    if (mark < 0 || static_cast<std::size_t>(mark) >= links.size()) return nullptr;
    CLink* link = links[static_cast<std::size_t>(mark)].get();
    return link->m_iListID == mark ? link : nullptr;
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
            OnNoAction();
            break;
        default:
            break;
    }
}

void CMainDialog::OnUpdateLink() {
    if (CLink* link = LinkAtMark(m_links, m_listCtrl->GetSelectionMark())) {
        SendToServer(CServerConnection::kCommand, "STATUS " + std::to_string(link->GetID()));
    }
}

void CMainDialog::OnReget() {
    if (CLink* link = LinkAtMark(m_links, m_listCtrl->GetSelectionMark())) {
        link->SetReget(1);
        UpdateListEntry(link);
        SendToServer(CServerConnection::kSubmitBatch, std::string());
    }
}
