// The main window's link list and its intake: the rows of the links, new links one at a time
// (the clipboard, the command window) or many at once (an import), and the clipboard capture
// behind "Zwischenablage".
#include "app/MainDialog.h"

#include <QTimer>

#include <utility>

#include "app/LinkListModel.h"
#include "app/MainDialogIds.h"
#include "model/LinkFile.h"
#include "platform/ClipboardWatcher.h"

using namespace MainDialogIds;

namespace {

// The identifier the capture's timer has always had; the window has no other timer.
constexpr unsigned kClipboardTimer = 10;
constexpr int kClipboardIntervalMs = 600;

}  // namespace

CNewLinkOptions CMainDialog::NewLinkOptions() const {
    CNewLinkOptions options;
    m_data.GetDownloadOptions(options.m_strDir, options.m_iTries, options.m_iDownloads,
                              options.m_iPriority);
    return options;
}

void CMainDialog::AddLink(std::string url) {
    m_links.push_back(NewLocalLink(std::move(url), NewLinkOptions()));
    CLink* added = m_links.back().get();
    added->m_iListID = static_cast<int>(m_links.size()) - 1;
    InsertListEntry(added);
}

void CMainDialog::AppendLinks(CLinkArray links) {
    if (links.empty()) return;
    const std::size_t first = m_links.size();
    if (first == 0) {
        m_links = std::move(links);
    } else {
        m_links.reserve(first + links.size());
        std::move(links.begin(), links.end(), std::back_inserter(m_links));
    }
    // A link's row is its index.
    for (std::size_t i = first; i < m_links.size(); ++i) {
        m_links[i]->m_iListID = static_cast<int>(i);
    }
    LinksAppended(first);
}

void CMainDialog::LinksAppended(std::size_t first) {
    // However many links came, the view hears of one insertion and the stores of one change.
    m_listModel->RowAppended();
    JournalAppended(first);
}

void CMainDialog::RouteLinkCommands() {
    OnCommand(kIdClipboard, [this] { OnClipboardCheck(); });
    SetUpClipboardCapture();
}

void CMainDialog::SetUpClipboardCapture() {
    m_clipboard = std::make_unique<CClipboardWatcher>();
    m_clipboardTimer = new QTimer(this);
    m_clipboardTimer->setInterval(kClipboardIntervalMs);
    connect(m_clipboardTimer, &QTimer::timeout, this, [this] { OnTimer(kClipboardTimer); });
}

void CMainDialog::OnClipboardCheck() {
    // The box's state goes into m_bClipboard at once: every later exchange towards the window
    // (each status change) writes the member back, and would otherwise clear a ticked box.
    UpdateData(true);
    if (m_bClipboard) {
        // What the clipboard holds now is where capture starts: it never becomes a link.
        m_strClipboard = m_clipboard->ReadNow();
        m_clipboardTimer->start();
        m_iTimer = kClipboardTimer;
    } else {
        m_clipboardTimer->stop();
        m_iTimer = 0;
    }
}

void CMainDialog::OnTimer(unsigned /*id*/) {
    // Until the desktop reports a change, the clipboard holds the text read last, which
    // m_strClipboard already is: the tick has nothing to fetch and nothing to compare.
    std::string text;
    if (!m_clipboard->ReadIfChanged(text) || text == m_strClipboard) {
        return;
    }
    m_strClipboard = text;
    if (!HasLinkPrefix(text)) {
        return;
    }
    AddLink(std::move(text));
    m_connection.SendCommand(CServerConnection::kSubmitBatch, std::string());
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
    LinksAppended(static_cast<std::size_t>(row));
}

bool CMainDialog::UpdateListEntry(CLink* link) {
    m_listModel->RowChanged(link->m_iListID);
    JournalChanged(*link);
    return true;
}
