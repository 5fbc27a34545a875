// The main window: its construction and command routing, the start-up, the status line, and
// the ways the window ends. The stores, the connection controls and the link list have files
// of their own (MainDialogStores.cpp, MainDialogConnection.cpp, MainDialogLinks.cpp).
#include "app/MainDialog.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTime>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/AboutDialog.h"
#include "app/AutoUpdate.h"
#include "app/FinishNotices.h"
#include "app/LinkListModel.h"
#include "app/MainDialogIds.h"
#include "app/PasswordKeeper.h"
#include "app/Reconnect.h"
#include "app/SaveMessages.h"
#include "app/TrayIcon.h"
#include "app/UiText.h"
#include "app/UserPreferences.h"
#include "model/PasswordStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/DataExchange.h"
#include "platform/ListCtrl.h"
#include "platform/QtClock.h"
#include "platform/QtSocket.h"
#include "platform/Resources.h"
#include "platform/Translation.h"
#include "platform/Win1252.h"

using namespace MainDialogIds;

namespace {

// The working directory, however long; the home folder when there is none (it was
// removed, or is out of reach).
std::string CurrentDirectory() {
    std::error_code ec;
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (!ec && !cwd.empty()) {
        return cwd.string();
    }
    return QFile::encodeName(QDir::homePath()).toStdString();
}

}  // namespace

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, QWidget* parent)
    : CMainDialog(messageBoxes, fileDialogs, passwords, std::make_unique<CQtSocketFactory>(),
                  nullptr, std::make_unique<CQtClock>(), nullptr, parent) {}

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, ISocketFactory& sockets, QWidget* parent)
    : CMainDialog(messageBoxes, fileDialogs, passwords, nullptr, &sockets,
                  std::make_unique<CQtClock>(), nullptr, parent) {}

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, ISocketFactory& sockets, IClock& clock,
                         QWidget* parent)
    : CMainDialog(messageBoxes, fileDialogs, passwords, nullptr, &sockets, nullptr, &clock,
                  parent) {}

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, std::unique_ptr<ISocketFactory> ownSockets,
                         ISocketFactory* sockets, std::unique_ptr<IClock> ownClock, IClock* clock,
                         QWidget* parent)
    : CDialog(102, messageBoxes, parent),
      m_ownSockets(std::move(ownSockets)),
      m_ownClock(std::move(ownClock)),
      m_hIcon(CResources::LoadIcon(128)),
      m_storeDialog(messageBoxes, this),
      m_lgetDialog(messageBoxes, this),
      m_exportDialog(messageBoxes, this),
      m_connection(sockets != nullptr ? *sockets : *m_ownSockets,
                   clock != nullptr ? *clock : *m_ownClock),
      // A child of the main window: the main window runs modally, and Qt lets only its own
      // windows take input meanwhile.
      m_cmdWindow(messageBoxes, this),
      m_passwordDialog(messageBoxes, this),
      m_downloadDialog(messageBoxes, this),
      m_serverDialog(messageBoxes, this),
      m_programsDialog(messageBoxes, fileDialogs, this),
      m_fileDialogs(fileDialogs),
      m_passwordKeeper(std::make_unique<CPasswordKeeper>(passwords, m_data)) {
    m_saver = std::make_unique<CSaveScheduler>(CSaveScheduler::CSources{
        [this](CSaveFile& file) { return SettingsBytes(file); },
        [this](std::vector<std::string>& pieces) { return SerializeLinksStep(pieces); }});
    connect(m_saver.get(), &CSaveScheduler::SaveFailed, this,
            [this](const CSaveResult& failure) { OnBackgroundSaveFailed(failure); });
    connect(m_saver.get(), &CSaveScheduler::SavedAgain, this,
            [this](bool settings, bool list) { OnSavedAgain(settings, list); });

    RouteWindowCommands();
    RouteStoreCommands();
    RouteConnectionCommands();
    RouteLinkCommands();
    RouteTransferCommands();
    RouteSettingsCommands();
    RouteDesktopCommands();
    RouteFolderCommands();
    RouteTrayCommands();
    RouteLanguageCommands();
    RouteListViewCommands();
}

void CMainDialog::RouteWindowCommands() {
    OnCommand(kCmdExit, [this] { OnExit(); });
    OnCommand(kCmdAbout, [this] { OnAbout(); });
    // "Html - Dokoment" and "SysInfo" are there and do nothing.
    OnCommand(kCmdImportHtml, [this] { OnNoAction(); });
    OnCommand(kCmdSysInfo, [this] { OnNoAction(); });
}

CMainDialog::~CMainDialog() {
    // Later starts find no window to hand their links to: they wait for the lock.
    SetHandOver(nullptr);
    m_tray.reset();
    // The view goes before the model it shows, the scheduler before the links it reads.
    if (m_listCtrl != nullptr) {
        m_listCtrl->setModel(nullptr);
    }
    m_saver.reset();
}

void CMainDialog::DoDataExchange(CDataExchange& dx) {
    CDialog::DoDataExchange(dx);
    dx.Control(kIdList, m_listCtrl);
    dx.Control(kIdConnect, m_btnConnect);
    dx.ShownText(kIdStatus, m_statusText);
    dx.Check(kIdClipboard, m_bClipboard);
}

bool CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_eLife = ELife::kStarting;
    if (!m_strWindowTitle.isEmpty()) {
        setWindowTitle(m_strWindowTitle);
    }
    // The window manager owns the system menu on Linux desktops, so the about entry lives
    // in "Info" > "Über" instead.
    setWindowIcon(m_hIcon);
    m_downloadDialog.SetMainDialog(this);
    m_cmdWindow.SetMainDialog(this);
    m_connection.SetMainDialog(this);
    m_serverDialog.SetMainDialog(this);
    m_bConnected = false;
    m_iTimer = 0;
    // Replies are recorded from the first one on, so the window exists before any can come.
    if (!m_cmdWindow.CreateHidden()) {
        MessageBox(KX_TR("Das Befehlsfenster konnte nicht aufgebaut werden (%1). Befehle > CMD "
                         "bleibt ohne Wirkung.")
                       .Arg(Win1252::FromQStringPercentEncoded(m_cmdWindow.BuildError())),
                   KX_TR("Error"), MB_OK | MB_ICONERROR);
    }
    SetStatusText(0);

    m_listModel = std::make_unique<CLinkListModel>(m_links);
    m_listCtrl->setModel(m_listModel.get());
    connect(m_listCtrl, &CListCtrl::RightClicked, this,
            [this](int row, const QPoint& pos) { OnListRightClick(row, pos); });
    // The columns keep their shares of the list's width as the window grows, until the user
    // drags one.
    m_listCtrl->FollowWidth(&CMainDialog::ListColumnWidths);
    SetUpListView();

    if (m_strStartDir.empty()) {
        m_strStartDir = CurrentDirectory();
    }
    // The program may have been ended while the box above was open: then nothing is read
    // (and no damaged store is moved aside for a window that never runs).
    if (m_eLife == ELife::kStarting) {
        LoadStores();
    }
    if (m_data.IsProxy()) {
        m_statusLine.SetConnection(CStatusLine::EConnection::kProxy);
        m_statusText = m_statusLine.Line();
        m_btnConnect->setEnabled(false);
    }
    UpdateData(false);
    RestoreDesktopState();
    BuildLanguageMenu();
    if (m_eLife == ELife::kRunning) {
        FolderReady();
    }
    return true;
}

void CMainDialog::ShowConnectionState() {
    m_statusLine.SetConnection(m_data.IsProxy()
                                   ? CStatusLine::EConnection::kProxy
                                   : (m_bConnected ? CStatusLine::EConnection::kConnected
                                                   : CStatusLine::EConnection::kNotConnected));
    // Instead of a box: the connection comes back by itself, and the button stops that.
    const bool reconnecting =
        m_reconnect != nullptr && m_reconnect->IsActive() && !m_bConnected && !m_data.IsProxy();
    m_statusLine.m_reconnect.reset();
    if (reconnecting) {
        m_statusLine.m_reconnect = m_reconnect->IsWaiting() ? m_reconnect->SecondsLeft() : 0;
        m_btnConnect->setText(Translation::Text(KX_TR("Trennen")));
    }
    m_statusText = m_statusLine.Line();
    m_btnConnect->setEnabled(!m_data.IsProxy());
    UpdateData(false);
}

void CMainDialog::ShowStatusLine() {
    m_statusText = m_statusLine.Line();
    CDataExchange dx(*this, false);
    dx.ShownText(kIdStatus, m_statusText);
    // The line may be cut at the window's edge; the whole text is one hover away.
    GetDlgItem(kIdStatus)->setToolTip(Translation::Text(m_statusText));
}

void CMainDialog::SetStatusText(int state) {
    if (state == 0 || state == 1) {
        // No login waits for the keyring any more: it got in, or it was given up.
        m_statusLine.m_bWaitingForKeyring = false;
    }
    if (state == 0) {
        // Each proxy request ends its own connection; that is no change the user must see,
        // and the button stays off in proxy mode.
        m_bConnected = false;
        m_btnConnect->setText(Translation::Text(KX_TR("Verbinden")));
        ShowConnectionState();
        return;
    }
    if (state == 1) {
        // Logged in again: the next loss starts with the shortest pause.
        m_reconnect->LoggedIn();
        m_statusLine.m_reconnect.reset();
        m_statusLine.SetConnection(CStatusLine::EConnection::kConnected);
        m_statusText = m_statusLine.Line();
        m_bConnected = true;
        m_btnConnect->setText(Translation::Text(KX_TR("Trennen")));
        m_btnConnect->setEnabled(!m_data.IsProxy());
    }
    UpdateData(false);
}

void CMainDialog::ReportActivity(const CActivityReport& report) {
    std::string endedAt;
    if (report.m_eState != CActivityReport::EState::Running) {
        endedAt = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    }
    m_statusLine.Take(report, endedAt);
    ShowStatusLine();
}

bool CMainDialog::SaveAndEnd(int result) {
    if (m_eLife != ELife::kRunning) {
        // Closing already (a second request while the question is open), or ended.
        return m_eLife == ELife::kEnded;
    }
    m_eLife = ELife::kClosing;
    CSaveScheduler::CFlushReport report;
    const CSaveResult saved = FlushStores(&report);
    if (!saved.m_bOk) {
        const CText text = SaveMessages::EndReport(report) + KX_TR("\n\nTrotzdem beenden?");
        const bool endAnyway = MessageBox(text, KX_TR("Error"), MB_YESNO | MB_ICONERROR) == IDYES;
        if (m_eLife == ELife::kEnded) {
            return true;  // the program's end came while the question was open, and saved
        }
        if (!endAnyway) {
            m_eLife = ELife::kRunning;
            return false;
        }
    }
    EndWindow(result);
    return true;
}

void CMainDialog::EndWindow(int result) {
    m_eLife = ELife::kEnded;
    m_reconnect->Stop();
    // Silently: the window goes, so there is no status line to tell. Not before the save's
    // question, so a user who keeps the window keeps the connection too (the save itself
    // lets no reply in).
    m_connection.Close();
    if (m_bInTray) {
        // The hidden dialog's own hiding would not end the modal run: it is "shown" again
        // without reaching the screen, so the end hides it the usual way.
        m_bInTray = false;
        setAttribute(Qt::WA_DontShowOnScreen, true);
        QWidget::setVisible(true);
    }
    EndDialog(result);
}

bool CMainDialog::OnTerminationRequest() {
    if (m_eLife == ELife::kEnded) {
        return true;  // saved as the window ended
    }
    CSaveResult saved;
    CSaveScheduler::CFlushReport report;
    if (m_eLife != ELife::kStarting) {
        saved = FlushStores(&report);
    }
    if (!saved.m_bOk) {
        // Nobody may be there to answer a box: every file that could not be written, why,
        // and what is lost with them.
        std::fprintf(stderr, "kavex-client: %s\n",
                     Translation::Text(SaveMessages::EndReport(report)).toLocal8Bit().constData());
    }
    EndWindow(IDCANCEL);
    return saved.m_bOk;
}

void CMainDialog::OnCloseWindow() {
    // With the icon in the notification area, closing only hides the window; "Beenden"
    // (the window's or the icon's) ends the program.
    if (TrayIconShown()) {
        HideToTray();
        return;
    }
    SaveAndEnd(IDCANCEL);
}

void CMainDialog::OnExit() {
    OnOK();
}

void CMainDialog::OnOK() {
    if (UpdateData(true)) {
        SaveAndEnd(IDOK);
    }
}

void CMainDialog::OnCancel() {
    SaveAndEnd(IDCANCEL);
}

void CMainDialog::OnClose() {
    OnCloseWindow();
}

void CMainDialog::OnAbout() {
    CAboutDialog about(MessageBoxes(), this);
    about.DoModal();
}

void CMainDialog::OnNoAction() {}
