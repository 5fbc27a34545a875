// The main window: start-up, the link list, the stores and the ways the window ends.
#include "app/MainDialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/AboutDialog.h"
#include "app/AutoUpdate.h"
#include "app/FinishNotices.h"
#include "app/LinkListModel.h"
#include "app/PasswordKeeper.h"
#include "app/UserPreferences.h"
#include "app/WindowText.h"
#include "model/PasswordStore.h"
#include "platform/ClipboardWatcher.h"
#include "platform/DataExchange.h"
#include "platform/FileDialogService.h"
#include "platform/ListCtrl.h"
#include "platform/MessageBoxService.h"
#include "platform/QtSocket.h"
#include "platform/Resources.h"
#include "platform/Win1252.h"

namespace {

// Control ids.
enum : int {
    kIdStatus = 1017,
    kIdClipboard = 1018,
    kIdConnect = 1019,
    kIdList = 1021,
    kIdUpdate = 1022,
    kIdDebug = 1023,
    kIdReset = 1024,
};

// Command ids of the menu.
enum : int {
    kCmdImportHtml = 40006,
    kCmdImportLinkFile = 40007,
    kCmdExport = 40020,
    kCmdExit = 40010,
    kCmdServer = 40003,
    kCmdDownload = 40004,
    kCmdPassword = 40005,
    kCmdPrograms = 40011,
    kCmdConnect = 40018,
    kCmdDisconnect = 40019,
    kCmdUsers = 40012,
    kCmdVersion = 40013,
    kCmdVar = 40014,
    kCmdSysInfo = 40015,
    kCmdCmd = 40016,
    kCmdLget = 40021,
    kCmdStore = 40026,
    kCmdFtp = 40001,
    kCmdTelnet = 40002,
    kCmdAbout = 40017,
};

std::string Number(std::size_t n) {
    return std::to_string(n);
}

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

// Which file failed and why; the write went to a temporary file, so the old one is whole.
std::string SaveFailureText(const CSaveResult& failure) {
    return Format(
        "Die Datei „%s“ konnte nicht gespeichert werden:\n%s\n\nDie bisherige Datei ist "
        "unverändert.",
        PathText(failure.m_strPath), Text(failure.m_strError.c_str()));
}

}  // namespace

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, QWidget* parent)
    : CMainDialog(messageBoxes, fileDialogs, passwords, std::make_unique<CQtSocketFactory>(),
                  nullptr, parent) {}

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, ISocketFactory& sockets, QWidget* parent)
    : CMainDialog(messageBoxes, fileDialogs, passwords, nullptr, &sockets, parent) {}

CMainDialog::CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                         IPasswordStore& passwords, std::unique_ptr<ISocketFactory> ownSockets,
                         ISocketFactory* sockets, QWidget* parent)
    : CDialog(102, messageBoxes, parent),
      m_ownSockets(std::move(ownSockets)),
      m_hIcon(CResources::LoadIcon(128)),
      m_storeDialog(messageBoxes, this),
      m_lgetDialog(messageBoxes, this),
      m_exportDialog(messageBoxes, this),
      m_connection(sockets != nullptr ? *sockets : *m_ownSockets),
      // A child of the main window: the main window runs modally, and Qt lets only its own
      // windows take input meanwhile.
      m_cmdWindow(messageBoxes, this),
      m_passwordDialog(messageBoxes, this),
      m_downloadDialog(messageBoxes, this),
      m_serverDialog(messageBoxes, this),
      m_programsDialog(messageBoxes, fileDialogs, this),
      m_fileDialogs(fileDialogs),
      m_passwordKeeper(std::make_unique<CPasswordKeeper>(passwords, m_data)) {
    m_saver =
        CSaveScheduler::InSlices([this](CSaveBatch& batch) { return SerializeStoresStep(batch); });
    connect(m_saver.get(), &CSaveScheduler::SaveFailed, this,
            [this](const CSaveResult& failure) { OnBackgroundSaveFailed(failure); });
    connect(m_saver.get(), &CSaveScheduler::SaveFinished, this, [this](bool ok) {
        if (ok) {
            m_bSaveFailureShown = false;
        }
    });

    OnCommand(kCmdExit, [this] { OnExit(); });
    OnCommand(kCmdAbout, [this] { OnAbout(); });
    OnCommand(kIdReset, [this] { ResetList(); });
    OnCommand(kIdConnect, [this] { OnConnectButton(); });
    OnCommand(kIdUpdate, [this] { OnUpdateButton(); });
    OnCommand(kIdDebug, [this] { OnDebugButton(); });
    OnCommand(kCmdConnect, [this] { OnConnect(); });
    OnCommand(kCmdDisconnect, [this] { OnDisconnect(); });
    OnCommand(kCmdUsers, [this] { OnUsers(); });
    OnCommand(kCmdVersion, [this] { OnServerVersion(); });
    OnCommand(kCmdVar, [this] { OnVar(); });
    OnCommand(kCmdCmd, [this] { OnCmd(); });
    // "Html - Dokoment" and "SysInfo" are there and do nothing.
    OnCommand(kCmdImportHtml, [this] { OnNoAction(); });
    OnCommand(kCmdSysInfo, [this] { OnNoAction(); });
    OnCommand(kIdClipboard, [this] { OnClipboardCheck(); });
    OnCommand(kCmdImportLinkFile, [this] { OnImportLinkFile(); });
    OnCommand(kCmdExport, [this] { OnExport(); });
    OnCommand(kCmdLget, [this] { OnLget(); });
    OnCommand(kCmdStore, [this] { OnStore(); });
    OnCommand(kCmdServer, [this] { OnServerSettings(); });
    OnCommand(kCmdDownload, [this] { OnDownloadOptions(); });
    OnCommand(kCmdPassword, [this] { OnChangePassword(); });
    OnCommand(kCmdPrograms, [this] { OnProgramPaths(); });
    OnCommand(kCmdFtp, [this] { OnFtp(); });
    OnCommand(kCmdTelnet, [this] { OnTelnet(); });
    SetUpClipboardCapture();
    WirePasswordKeeper();
    SetUpDesktop();
}

CMainDialog::~CMainDialog() {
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
    dx.Text(kIdStatus, m_strStatusText);
    dx.Check(kIdClipboard, m_bClipboard);
}

bool CMainDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bEnding = false;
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
        MessageBox(Format("Das Befehlsfenster konnte nicht aufgebaut werden (%s). Befehle > CMD "
                          "bleibt ohne Wirkung.",
                          Win1252::FromQStringPercentEncoded(m_cmdWindow.BuildError())),
                   "Error", MB_OK | MB_ICONERROR);
    }
    SetStatusText(0);

    m_listModel = std::make_unique<CLinkListModel>(m_links);
    m_listCtrl->setModel(m_listModel.get());
    connect(m_listCtrl, &CListCtrl::RightClicked, this,
            [this](int row, const QPoint& pos) { OnListRightClick(row, pos); });
    // The columns keep their shares of the list's width as the window grows, until the user
    // drags one.
    m_listCtrl->FollowWidth(&CMainDialog::ListColumnWidths);

    if (m_strStartDir.empty()) {
        m_strStartDir = CurrentDirectory();
    }
    LoadStores();
    if (m_data.IsProxy()) {
        m_strStatusText = "Proxy";
        m_btnConnect->setEnabled(false);
    }
    UpdateData(false);
    RestoreDesktopState();
    return true;
}

void CMainDialog::SetStatusText(int state) {
    if (state == 0) {
        // Each proxy request ends its own connection; that is no change the user must see,
        // and the button stays off in proxy mode.
        m_strStatusText = m_data.IsProxy() ? "Proxy" : "Nicht verbunden";
        m_bConnected = false;
        m_btnConnect->setText(QStringLiteral("Verbinden"));
        m_btnConnect->setEnabled(!m_data.IsProxy());
    } else if (state == 1) {
        m_strStatusText = "Verbunden";
        m_bConnected = true;
        m_btnConnect->setText(QStringLiteral("Trennen"));
        m_btnConnect->setEnabled(!m_data.IsProxy());
    }
    UpdateData(false);
}

void CMainDialog::ConnectStarted() {
    // The attempt can be cancelled with the button, so it says so until the outcome.
    m_btnConnect->setText(QStringLiteral("Trennen"));
}

void CMainDialog::MessageBox(const std::string& text, const std::string& title, EMessageIcon icon) {
    unsigned type = MB_OK;
    if (icon == EMessageIcon::Information) {
        type |= MB_ICONINFORMATION;
    } else if (icon == EMessageIcon::Error) {
        type |= MB_ICONERROR;
    }
    CDialog::MessageBox(text, title, type);
}

void CMainDialog::AppendIncoming(const std::string& text) {
    m_cmdWindow.AppendIncoming(text);
}

void CMainDialog::UpdateListEntry(CLink& link) {
    UpdateListEntry(&link);
}

bool CMainDialog::SendToServer(int kind, std::string text) {
    if (!m_bConnected && !m_data.IsProxy()) {
        return false;
    }
    m_connection.SendCommand(kind, std::move(text));
    return true;
}

void CMainDialog::OnConnectButton() {
    if (m_data.IsProxy()) {
        MessageBox(Text("Es wurde Verbindung über Proxy gewählt!"), "Info", MB_OK);
        return;
    }
    // By the connection's state, not the label: a press during an attempt cancels it.
    if (m_connection.IsOpen()) {
        m_connection.OnClose(10);
        m_btnConnect->setText(QStringLiteral("Verbinden"));
    } else {
        // The label follows the attempt (ConnectStarted, then SetStatusText).
        m_connection.OpenConnection();
    }
}

void CMainDialog::OnConnect() {
    m_connection.OpenConnection();
}

void CMainDialog::OnDisconnect() {
    m_connection.OnClose(10);
}

void CMainDialog::OnUsers() {
    m_connection.SendCommand(CServerConnection::kCommand, "USERS");
}

void CMainDialog::OnServerVersion() {
    m_connection.SendCommand(CServerConnection::kCommand, "VERSION");
}

void CMainDialog::OnVar() {
    m_connection.SendCommand(CServerConnection::kCommand, "VAR");
}

void CMainDialog::OnUpdateButton() {
    m_connection.SendCommand(CServerConnection::kStatusBatch, std::string());
}

void CMainDialog::OnDebugButton() {
    m_connection.DumpMode(1);
}

void CMainDialog::OnCmd() {
    m_cmdWindow.ShowWindow();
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
    if (!m_bLoading) {
        StoresChanged();
    }
    return true;
}

bool CMainDialog::LoadStores() {
    m_bLoading = true;
    const CLoadResult settings = LoadSettings(JoinPath(m_strStartDir, kSettingsFileName), m_data);
    // An old data.ini held the password in clear: it moves to the password store and leaves
    // the file with the next save. Otherwise the store is asked for it.
    const bool passwordInFile =
        (settings.m_eState == CLoadResult::kOk || settings.m_eState == CLoadResult::kDamaged) &&
        settings.m_bPasswordInFile;
    m_passwordKeeper->SettingsLoaded(passwordInFile);
    if (passwordInFile) {
        StoresChanged();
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
    m_bLoading = false;
    ReportLoad(settings, links);
    return links.m_eState == CLoadResult::kOk || links.m_eState == CLoadResult::kDamaged;
}

void CMainDialog::ReportLoad(const CLoadResult& settings, const CLoadResult& links) {
    std::string report;
    auto describe = [&](const CLoadResult& r, const char* name, bool isLinks) {
        const std::string path = PathText(JoinPath(m_strStartDir, name));
        std::string part;
        std::string aside = r.m_strDamagedPath;
        std::string asideError = r.m_strError;
        if (r.m_eState == CLoadResult::kDamaged) {
            part = Format("Die Datei „%s“ ist beschädigt. ", path);
            if (isLinks) {
                part += Format("Gelesen wurden %s von %s Links; sie stehen in der Liste.",
                               Number(r.m_parse.m_nKept), Number(r.m_parse.m_nExpected));
            } else {
                part += Format(
                    "Gelesen wurden %s von %s Einstellungen; die übrigen haben ihre "
                    "Standardwerte.",
                    Number(r.m_parse.m_nKept), Number(r.m_parse.m_nExpected));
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
            part += Format("\nDie Datei wurde nach „%s“ verschoben.", PathText(aside));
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

namespace {
// About 2 to 3 ms of serialising: the window answers between slices even with a million links.
constexpr std::size_t kLinksPerSlice = 20000;
}  // namespace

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
    m_saver->Changed();
}

bool CMainDialog::SaveStores() {
    // Always written at the end, even when nothing changed since the last save.
    m_saver->Changed();
    const CSaveResult result = m_saver->FlushNow();
    if (!result.m_bOk) {
        MessageBox(SaveFailureText(result), "Error", MB_OK | MB_ICONERROR);
    }
    return result.m_bOk;
}

void CMainDialog::OnBackgroundSaveFailed(const CSaveResult& failure) {
    if (m_bSaveFailureShown || m_bEnding) {
        return;
    }
    m_bSaveFailureShown = true;
    MessageBox(SaveFailureText(failure) + Text(" Beim nächsten Speichern wird es erneut versucht."),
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

bool CMainDialog::SaveAndEnd(int result, bool askOnFailure) {
    if (m_bEnding) {
        return true;
    }
    m_bEnding = true;
    m_saver->Changed();
    const CSaveResult saved = m_saver->FlushNow();
    if (!saved.m_bOk) {
        std::string text = SaveFailureText(saved);
        if (askOnFailure) {
            text += Text(
                "\n\nTrotzdem beenden? Die Änderungen seit dem letzten Speichern gehen "
                "dann verloren.");
            if (MessageBox(text, "Error", MB_YESNO | MB_ICONERROR) != IDYES) {
                m_bEnding = false;
                return false;
            }
        } else {
            // The system ends the program: nobody may be there to answer.
            std::fprintf(stderr, "kavex-client: %s\n",
                         Win1252::ToQString(text).toLocal8Bit().constData());
        }
    }
    // Silently: the window goes, so there is no status line to tell. Not before the save's
    // question, so a user who keeps the window keeps the connection too (the save itself
    // lets no reply in).
    m_connection.Close();
    EndDialog(result);
    return true;
}

void CMainDialog::OnCloseWindow() {
    SaveAndEnd(IDCANCEL, true);
}

void CMainDialog::OnTerminationRequest() {
    SaveAndEnd(IDCANCEL, false);
}

void CMainDialog::OnExit() {
    OnOK();
}

void CMainDialog::OnOK() {
    if (UpdateData(true)) {
        SaveAndEnd(IDOK, true);
    }
}

void CMainDialog::OnCancel() {
    SaveAndEnd(IDCANCEL, true);
}

void CMainDialog::OnClose() {
    OnCloseWindow();
}

void CMainDialog::OnAbout() {
    CAboutDialog about(MessageBoxes(), this);
    about.DoModal();
}

void CMainDialog::OnNoAction() {}
