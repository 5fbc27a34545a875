// The main window and its start folder: the title that names it, the links that come from
// outside (the command line, a later start in the same folder), and the other folders the
// user works with side by side ("Ordner öffnen ...", "Zuletzt benutzt"), each in a client
// of its own.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <utility>

#include "app/MainDialog.h"
#include "app/MainDialogIds.h"
#include "app/UiText.h"
#include "app/UserPreferences.h"
#include "model/LinkFile.h"
#include "platform/Win1252.h"

using namespace MainDialogIds;
using UiText::Format;
using UiText::Text;

namespace {

const QString kRecentMenuTitle = QStringLiteral("Zuletzt benutzt");

QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

// A folder as a menu entry shows it: the home folder as "~", an "&" not taken for the
// entry's mnemonic.
QString MenuText(const QString& folder) {
    QString text = folder;
    const QString home = QDir::homePath();
    if (text == home) {
        text = QStringLiteral("~");
    } else if (text.startsWith(home + QLatin1Char('/'))) {
        text = QStringLiteral("~") + text.mid(home.size());
    }
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A start from the desktop, as from its menu: what goes wrong is shown in a box too.
bool StartClientFor(const QString& folder) {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                   {QStringLiteral("--menu"), QStringLiteral("--folder"), folder});
}

}  // namespace

void CMainDialog::RouteFolderCommands() {
    m_folderStarter = &StartClientFor;
    OnCommand(kCmdOpenFolder, [this] { OnOpenFolder(); });
}

void CMainDialog::SetUpRecentMenu() {
    if (MenuBar() == nullptr) return;
    for (QMenu* menu : MenuBar()->findChildren<QMenu*>()) {
        if (menu->title() == kRecentMenuTitle) {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillRecentMenu(*menu); });
            FillRecentMenu(*menu);
            return;
        }
    }
}

void CMainDialog::SetWindowTitleText(const QString& title) {
    m_strWindowTitle = title;
    if (!title.isEmpty()) setWindowTitle(title);
}

QString CMainDialog::StartFolder() const {
    return Canonical(QFile::decodeName(QByteArray::fromStdString(m_strStartDir)));
}

void CMainDialog::SetStartLinks(std::vector<std::string> urls) {
    m_startLinks = std::move(urls);
}

void CMainDialog::SetHandOver(CHandOverServer* server) {
    if (m_pHandOver != nullptr) m_pHandOver->SetHandler(nullptr);
    m_pHandOver = server;
    if (m_pHandOver != nullptr) {
        m_pHandOver->SetHandler([this](const CHandOver& request) { return TakeHandOver(request); });
    }
}

void CMainDialog::FolderReady() {
    // From here on a link handed in is kept like any other.
    m_preferences->AddRecentFolder(StartFolder());
    if (!m_startLinks.empty()) TakeLinks(std::exchange(m_startLinks, {}));
    if (m_pHandOver != nullptr) m_pHandOver->RetryWaiting();
}

CHandOverServer::EAnswer CMainDialog::TakeHandOver(const CHandOver& request) {
    switch (m_eLife) {
        case ELife::kStarting:
            return CHandOverServer::EAnswer::kNotYet;
        case ELife::kClosing:
        case ELife::kEnded:
            // The save at the end may already be written: the sender waits for the lock and
            // starts in this folder itself.
            return CHandOverServer::EAnswer::kRefused;
        case ELife::kRunning:
            break;
    }
    std::vector<std::string> urls;
    urls.reserve(static_cast<std::size_t>(request.m_urls.size()));
    for (const QString& url : request.m_urls) {
        // The sender checked them; a peer of this user's that did not is held to the rule.
        if (HasLinkPrefix(url.toStdString()))
            urls.push_back(Win1252::FromQStringPercentEncoded(url));
    }
    BringToFront();
    TakeLinks(std::move(urls));
    return CHandOverServer::EAnswer::kTaken;
}

void CMainDialog::TakeLinks(std::vector<std::string> urls) {
    if (urls.empty()) return;
    CLinkArray links;
    links.reserve(urls.size());
    const CNewLinkOptions options = NewLinkOptions();
    for (std::string& url : urls) links.push_back(NewLocalLink(std::move(url), options));
    AppendLinks(std::move(links));
    // As a clipboard capture does: submitted at once when logged in and idle, else by the
    // next batch.
    m_connection.SendCommand(CServerConnection::kSubmitBatch, std::string());
}

void CMainDialog::BringToFront() {
    if (m_eLife == ELife::kEnded) return;
    ShowFromTray();
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void CMainDialog::SetFolderStarter(FolderStarter starter) {
    m_folderStarter = std::move(starter);
}

void CMainDialog::OnOpenFolder() {
    CFileDialogRequest request;
    request.m_pOwner = this;
    request.m_bFolder = true;
    request.m_strTitle = Text("Ordner öffnen");
    const CFileDialogResult chosen = m_fileDialogs.Run(request);
    if (!chosen.m_bAccepted || IsEnding()) return;
    OpenFolder(QFile::decodeName(QByteArray::fromStdString(chosen.m_strNativePath)));
}

void CMainDialog::OpenFolder(const QString& folder) {
    const QString canonical = Canonical(folder);
    if (canonical == StartFolder()) {
        BringToFront();
        return;
    }
    if (!QFileInfo(canonical).isDir()) {
        m_preferences->RemoveRecentFolder(folder);
        MessageBox(Format("Den Ordner „%s“ gibt es nicht mehr.",
                          Win1252::FromQStringPercentEncoded(canonical)),
                   "Error", MB_OK | MB_ICONERROR);
        return;
    }
    // The new client takes the folder's lock, or hands over to the one running there, which
    // then comes to the front.
    if (!m_folderStarter || !m_folderStarter(canonical)) {
        MessageBox(Format("Kavex Client konnte für den Ordner „%s“ nicht gestartet werden.",
                          Win1252::FromQStringPercentEncoded(canonical)),
                   "Error", MB_OK | MB_ICONERROR);
    }
}

void CMainDialog::FillRecentMenu(QMenu& menu) {
    menu.clear();
    const QStringList folders = m_preferences->RecentFolders();
    if (folders.isEmpty()) {
        menu.addAction(QStringLiteral("(keine)"))->setEnabled(false);
        return;
    }
    for (const QString& folder : folders) {
        QAction* entry = menu.addAction(MenuText(folder));
        entry->setToolTip(folder);
        connect(entry, &QAction::triggered, this, [this, folder] { OpenFolder(folder); });
    }
}
