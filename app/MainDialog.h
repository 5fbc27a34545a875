// The main window: the link list, the status line, the control bar and the menu. It owns
// every long-lived object of the client, loads the stores at start and keeps them saved:
// soon after every change, and whichever way the window ends. One class over several files,
// one per concern (named at each group below); a new concern brings a file of its own with
// a Route...Commands that the constructor calls.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SaveScheduler.h"
#include "app/StatusLine.h"
#include "dialogs/CommandWindow.h"
#include "dialogs/CommandWindowHost.h"
#include "dialogs/DownloadOptionsDialog.h"
#include "dialogs/ExportDialog.h"
#include "dialogs/LgetDialog.h"
#include "dialogs/PasswordDialog.h"
#include "dialogs/ProgramPathsDialog.h"
#include "dialogs/ServerSettingsDialog.h"
#include "dialogs/SettingsHost.h"
#include "dialogs/StoreDialog.h"
#include "model/Data.h"
#include "model/JournalFile.h"
#include "model/Link.h"
#include "model/LinkFile.h"
#include "model/LinkRemoval.h"
#include "model/Stores.h"
#include "net/Clock.h"
#include "net/ConnectionHost.h"
#include "net/ServerConnection.h"
#include "net/Socket.h"
#include "platform/Dialog.h"
#include "platform/FileDialogService.h"
#include "platform/HandOver.h"

class CAutoUpdate;
class CClipboardWatcher;
class CFinishNotices;
class CLinkListModel;
class CListCtrl;
class CPasswordKeeper;
class CReconnect;
class CSaveScheduler;
class CTrayIcon;
class CUserPreferences;
class IFileDialogService;
class INotifier;
class IPasswordStore;
class QMenu;
class QMimeData;
class QPoint;
class QPushButton;
class QTimer;

// The connection reports to the window (IConnectionHost), the command window asks it for
// links and requests (ICommandWindowHost), the settings dialogs for the settings
// (ISettingsHost).
class CMainDialog : public CDialog,
                    public IConnectionHost,
                    public ICommandWindowHost,
                    public ISettingsHost {
    Q_OBJECT

    // The real sockets and clock when the caller gives none; made before m_connection,
    // which uses them.
    std::unique_ptr<ISocketFactory> m_ownSockets;
    std::unique_ptr<IClock> m_ownClock;

public:
    // The services are the program's (or a test's) and outlive the window. The connection
    // talks through Qt's event loop.
    CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                IPasswordStore& passwords, QWidget* parent = nullptr);
    // The connection talks through `sockets` (a test's fake), which outlives the window, and
    // keeps its time by `clock` (a test's own; the event loop's when none is given).
    CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                IPasswordStore& passwords, ISocketFactory& sockets, QWidget* parent = nullptr);
    CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                IPasswordStore& passwords, ISocketFactory& sockets, IClock& clock,
                QWidget* parent = nullptr);
    ~CMainDialog() override;

    // Where the stores are read and written. Empty (the default): the current directory at
    // start. Set before DoModal.
    void SetStartDir(std::string dir) { m_strStartDir = std::move(dir); }

    // 0: "Nicht verbunden" and "Verbinden"; 1: "Verbunden" and "Trennen"; any other value
    // only writes the members into the controls. In proxy mode no connection stands between
    // requests, so 0 shows "Proxy" and the button stays disabled. A change of the connection
    // takes what the line said of the earlier one's work (CStatusLine).
    void SetStatusText(int state) override;
    // The connection's work, on the status line: a batch's progress and end, a command's
    // wait, a request without an answer.
    void ReportActivity(const CActivityReport& report) override;
    // What the status line shows.
    const CStatusLine& StatusLineState() const { return m_statusLine; }

    // The link list and the intake of links (MainDialogLinks.cpp).
    // The row of a link just appended to m_links (its m_iListID becomes its index).
    void InsertListEntry(CLink* link);
    // The server's report on the link changed: its row shows the new size, state and error,
    // and the stores are saved soon.
    bool UpdateListEntry(CLink* link);

    // A new link in state "local" for the text, as it stands, with the current download
    // options; appended with its row, and saved soon. Nothing is sent.
    void AddLink(std::string url) override;
    // Links made elsewhere (an import), appended in one go: their rows come in one insertion
    // and the stores hear of one change, however many there are.
    void AppendLinks(CLinkArray links);
    // "Zwischenablage": ticked, the clipboard's text becomes the starting point and the
    // timer runs; cleared, the timer stops.
    void OnClipboardCheck();
    // The clipboard timer: a text the clipboard newly holds with the link prefix becomes a
    // link, and the submission batch is asked to start.
    void OnTimer(unsigned id);
    CClipboardWatcher& ClipboardWatcher() { return *m_clipboard; }

    // The list's context menu (MainDialogListMenu.cpp): a right click on a row, and its
    // commands; "Update" and "Reget" act on the link at the selection mark, the removal and
    // the copy on every selected row.
    void OnListRightClick(int row, const QPoint& clientPos);
    void OnUpdateLink();
    void OnReget();
    // "Aus Liste entfernen" and Del: the selected links leave the list (after a question
    // when there are several); the server keeps their jobs.
    void OnRemoveSelected();
    // "Datei" > "Fertige entfernen": the links finished without error leave the list.
    void OnRemoveFinished();
    // "Copy Url to Clipboard" and Ctrl+C: the selected links' URLs, one a line, in the
    // order shown. The clipboard capture does not take this copy in.
    void OnCopyUrls();
    // Removes the links at these indexes (ascending) from the list: rows, batches, the
    // stores' journal. False when the indexes do not fit the list.
    bool RemoveLinks(const CRemovedLinks& removed);
    // The link indexes of the selected rows, ascending.
    CRemovedLinks SelectedLinks() const;

    // Links dropped or pasted (MainDialogDrop.cpp): every line of the text with the link
    // prefix becomes a link, by the rule of the link-file import, and the submission batch
    // is asked to start; a dropped file is imported as "Importieren" > "Link - File" does.
    void OnListDrop(const QMimeData& data);
    // Ctrl+V in the list.
    void OnPaste();
    void TakeLinkText(std::string text);

    // The view of the list (MainDialogListView.cpp): the filter line and the status choice
    // pick the rows shown, a click on a column's heading sorts by it (ascending, descending,
    // then the list's own order); the counts in the status line.
    CLinkListModel& ListModel() { return *m_listModel; }
    void OnHeaderClicked(int column);
    // The status line's notice of the last drop, paste or removal.
    std::string NoticeText() const;

    // The connection (MainDialogConnection.cpp).
    // Hands the request to the connection when logged in or in proxy mode; false (nothing
    // sent, nothing shown) otherwise.
    bool SendToServer(int kind, std::string text) override;
    // What the connection asks of the window.
    using CDialog::MessageBox;
    void MessageBox(const CText& text, const CText& title, EMessageIcon icon) override;
    void ConnectStarted() override;
    // Every reply goes to the command window, shown or hidden.
    void AppendIncoming(const std::string& text) override;
    void UpdateListEntry(CLink& link) override;
    CLinkArray& Links() override { return m_links; }
    CData& Data() override { return m_data; }
    // False while the password is still being read from the keyring; the status line then
    // says that the login waits for it.
    bool PasswordReady() override;
    // A reply finished the link: the desktop says so, when a notifier is set.
    void LinkFinished(CLink& link) override;
    // TLS of the direct connection, kept for the user per server and port; the question
    // about a certificate is a box shown from the loop, its answer handed to the connection.
    bool UseTls(const std::string& server, int port) override;
    std::string TrustedCertificate(const std::string& server, int port) override;
    void TrustCertificate(const std::string& server, int port, const std::string& sha256) override;
    void AskCertificateTrust(const CCertificateQuestion& question) override;
    // "Verbindung halten" (MainDialogConnection.cpp): a lost connection is made again, with
    // pauses that grow (CReconnect), while the user keeps it for the server and port; the
    // status line counts the pause down instead of a box. Trennen or a refused login stop it.
    bool ConnectionEnded(EConnectionEnd how) override;
    void LoginRefused() override;
    bool Reconnecting() override;
    bool KeepConnection(const std::string& server, int port) override;
    CReconnect& Reconnect() { return *m_reconnect; }

    // Where the notices for finished downloads go (the program's desktop notifier, which
    // outlives the window); none (the default): no notices.
    void SetNotifier(INotifier* notifier);
    // "Auto-Update": ticked, the status batch runs on its own while logged in directly; the
    // choice is kept for the next start.
    void OnAutoUpdateCheck();
    CAutoUpdate& AutoUpdate() { return *m_autoUpdate; }
    CFinishNotices* FinishNotices() { return m_finishNotices.get(); }

    // "Optionen" > "Sprache" (MainDialogLanguage.cpp): "Automatisch" (""), "Deutsch" ("de")
    // or a language with a catalog ("en"). Kept for the user; it holds from the next start.
    void OnLanguageChosen(const QString& choice);

    // The connect button, "Update", "Debug" and the entries of "Befehle".
    void OnConnectButton();
    void OnConnect();
    void OnDisconnect();
    void OnUsers();
    void OnServerVersion();
    void OnVar();
    void OnUpdateButton();
    void OnDebugButton();
    void OnCmd();

    // The settings (MainDialogSettings.cpp). "Optionen": server, download options,
    // password, program paths; "Programme": Ftp and Telnet. Confirmed settings are saved
    // soon, like every other change.
    void OnServerSettings();
    void OnDownloadOptions();
    void OnChangePassword();
    void OnProgramPaths();
    void OnFtp();
    void OnTelnet();

    // Links and jobs in and out (MainDialogTransfer.cpp): "LGet" and "Store" of the
    // "Befehle" menu, "Datei" > "Exportieren" and "Datei" > "Importieren" > "Link - File".
    void OnLget();
    void OnStore();
    void OnExport();
    void OnImportLinkFile();

    // The stores (MainDialogStores.cpp).
    // Settings from data.ini, links from links.dat, both in the start directory; a damaged
    // store is reported once. Leftovers of an earlier save that was killed go first. False
    // when links.dat was not there or could not be read.
    bool LoadStores();
    // Writes both stores into the start directory now, waiting for the disk. A failure is
    // reported ("Error": which file, why); the previous files then stay as they were.
    bool SaveStores();
    // "reset Liste ": after the question, every link goes.
    void ResetList();
    // One slice of links.dat for a full save in the background (empty `pieces`: begin).
    CSaveScheduler::EStep SerializeLinksStep(std::vector<std::string>& pieces);
    // data.ini as it is to be written.
    bool SettingsBytes(CSaveFile& file);
    // Something that the stores hold changed: both are saved soon (coalesced, in the
    // background), links.dat whole. A change of the link list says what changed instead
    // (Journal... below), which costs only what changed.
    void StoresChanged();
    CSaveScheduler& Saver() { return *m_saver; }

    // The start folder and the links from outside (MainDialogFolders.cpp).
    // The window's title: "Kavex Client — NAS" outside the user's data folder. Set before
    // DoModal; empty (the default): the template's.
    void SetWindowTitleText(const QString& title);
    // The start folder with every link resolved.
    QString StartFolder() const;
    // Links from the command line: added once the stores are read, then the submission
    // batch is asked to start. Set before DoModal.
    void SetStartLinks(std::vector<std::string> urls);
    // Where later starts in this folder hand over their links (the program's, which
    // outlives the window); none (the default): nobody can.
    void SetHandOver(CHandOverServer* server);
    // A later start's links: added as links and the submission batch asked to start, and the
    // window comes to the front. Waits while the stores are read; refused once the window
    // is ending (the sender then waits for the folder's lock).
    CHandOverServer::EAnswer TakeHandOver(const CHandOver& request);
    // URLs from outside (the command line, a later start, the tray's clipboard entry), each a
    // new link as a clipboard capture makes it; then the submission batch is asked to start.
    void TakeLinks(std::vector<std::string> urls);
    // Shows the window (also from the notification area), out of its minimised state, on
    // top and active.
    void BringToFront();
    // "Datei" > "Ordner öffnen ...": the chosen folder gets its own client, or its running
    // one comes to the front.
    void OnOpenFolder();
    // A client for `folder`; this window itself when it is this window's folder. A folder
    // that is gone is said so and leaves "Zuletzt benutzt".
    void OpenFolder(const QString& folder);
    // How a client for another folder is started (default: this program with --folder; a
    // test's recorder). False when it could not be started.
    using FolderStarter = std::function<bool(const QString& folder)>;
    void SetFolderStarter(FolderStarter starter);
    // "Datei" > "Zuletzt benutzt", from the user's list as it stands now.
    void FillRecentMenu(QMenu& menu);

    // The icon in the notification area (MainDialogTray.cpp).
    // "Optionen" > "Symbol im Infobereich".
    void OnTrayIconCheck();
    // Whether the desktop has a notification area (default: asked of the desktop; a test's
    // own answer). The choice is grayed without one.
    void SetTrayAvailability(std::function<bool()> available);
    bool TrayIconShown() const;
    CTrayIcon* TrayIcon() { return m_tray.get(); }
    // With the icon shown, the close request hides the window there instead of ending it.
    void HideToTray();
    void ShowFromTray();
    bool IsInTray() const { return m_bInTray; }
    // The tray's "Link aus der Zwischenablage hinzufügen".
    void OnClipboardLinkFromTray();

    // The ways the window ends (MainDialog.cpp).
    // The close request (close box, Alt+F4): saves, then ends the window. When the save
    // fails the user may keep the window open.
    void OnCloseWindow();
    // The system ends the program (CProgramEnd: a signal, the end of the desktop session):
    // saves the stores as they stand, once, and ends without asking anything; a failure
    // goes to stderr. False when the save failed. Before the stores were read nothing is
    // written (they would be replaced by the defaults).
    bool OnTerminationRequest();
    // "Beenden".
    void OnExit();

    // Members that other parts of the window use directly, in their fixed order.
    CLinkArray m_links;
    CData m_data;
    CListCtrl* m_listCtrl = nullptr;      // control 1021
    QPushButton* m_btnConnect = nullptr;  // control 1019
    CText m_statusText;                   // control 1017, shown in the user's language
    int m_bClipboard = 0;                 // check box 1018 "Zwischenablage"
    QIcon m_hIcon;
    CStoreDialog m_storeDialog;    // 138
    std::string m_strStartDir;     // file-system bytes, any length
    CLgetDialog m_lgetDialog;      // 136
    CExportDialog m_exportDialog;  // 135
    std::string m_strClipboard;
    unsigned m_iTimer = 0;
    CServerConnection m_connection;
    CCommandWindow m_cmdWindow;  // 134, modeless, hidden until "CMD"
    bool m_bConnected = false;
    CPasswordDialog m_passwordDialog;         // 133
    CDownloadOptionsDialog m_downloadDialog;  // 132
    CServerSettingsDialog m_serverDialog;     // 131
    CProgramPathsDialog m_programsDialog;     // 130

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;
    // Enter and Escape end the window as on Windows, but keep the data.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    // Escape and Enter typed in the filter line stay there.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window's end keeps its size and place for the next start.
    void hideEvent(QHideEvent* event) override;

private:
    // Where the window is in its life: what a save may write, and what its end still has
    // to do.
    enum class ELife {
        kStarting,  // the stores are not read yet: a save would replace them with defaults
        kRunning,
        kClosing,  // the user's close is saving, or asking whether to end without it
        kEnded,    // the window has ended: nothing more is saved
    };

    CMainDialog(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                IPasswordStore& passwords, std::unique_ptr<ISocketFactory> ownSockets,
                ISocketFactory* sockets, std::unique_ptr<IClock> ownClock, IClock* clock,
                QWidget* parent);

    // Each concern routes its own commands, in its own file; the constructor calls them all.
    void RouteWindowCommands();      // MainDialog.cpp
    void RouteConnectionCommands();  // MainDialogConnection.cpp
    void RouteStoreCommands();       // MainDialogStores.cpp
    void RouteLinkCommands();        // MainDialogLinks.cpp
    void RouteTransferCommands();    // MainDialogTransfer.cpp
    void RouteSettingsCommands();    // MainDialogSettings.cpp
    void RouteDesktopCommands();     // MainDialogDesktop.cpp
    void RouteFolderCommands();      // MainDialogFolders.cpp
    void RouteTrayCommands();        // MainDialogTray.cpp
    void RouteLanguageCommands();    // MainDialogLanguage.cpp
    // The entries of "Sprache" beyond the template's, one per catalog, and the check mark at
    // the kept choice.
    void BuildLanguageMenu();
    void RouteListViewCommands();  // MainDialogListView.cpp
    // The filter line, the status choice, the headings and the counts, once the window is
    // built.
    void SetUpListView();
    void ApplyListQuery();
    void ShowCounts();
    void SetNotice(const CText& text);
    void OnAbout();
    void OnNoAction();

    // The status line and the button as the connection stands: "Proxy" and disabled in
    // proxy mode, else by the login itself (during an attempt the label reads "Trennen"
    // while nothing is connected yet).
    void ShowConnectionState();
    // Writes the text of m_statusLine into the line (and its tool tip, for a text cut off).
    void ShowStatusLine();
    // "Verbindung halten" is on for the server and port of the settings (never via proxy).
    bool KeepsConnection() const;
    // The reconnection's attempt, when its pause has run out.
    void AttemptReconnect();
    // The window is closing or has ended: long work under way (an export, an import) stops.
    bool IsEnding() const { return m_eLife == ELife::kClosing || m_eLife == ELife::kEnded; }
    // Saves and, when that worked or the user agrees to lose the changes, ends with
    // `result`. False when the window stays open.
    bool SaveAndEnd(int result);
    // Closes the connection without a word and ends the modal run.
    void EndWindow(int result);
    // Serialises and writes both stores now, waiting for a save in flight first; `report`
    // gets every failure and what is lost with them.
    CSaveResult FlushStores(CSaveScheduler::CFlushReport* report = nullptr);
    void ReportLoad(const CLoadResult& settings, const CLoadResult& links,
                    const CJournalFile::CLoad& journal);
    CText JournalReport(const CJournalFile::CLoad& journal) const;
    // The link list's changes as journal records: links appended from `first` on, one link's
    // server report, the list reset. Only while the stores are kept saved.
    bool Journaling() const;
    void JournalAppended(std::size_t first);
    void JournalChanged(const CLink& link);
    void OnBackgroundSaveFailed(const CSaveResult& failure);
    void OnSavedAgain(bool settings, bool list);
    // The password's way between the record, the keyring and a login that waits for it
    // (MainDialogSettings.cpp, with the settings commands).
    void WirePasswordKeeper();
    void OnPasswordReady();
    void OnPasswordStoreFailed(const CText& reason, bool removing);
    // The password of an old data.ini is in the keyring: the copy of that file moved aside
    // (damaged) loses its password field.
    void OnFilePasswordStored();
    // Starts the stored program; when that fails, offers the standard one in a terminal.
    void StartProgram(const std::string& commandLine, const char* standard);
    void SetUpClipboardCapture();
    // "Auto-Update", the notices and the window's size and place (MainDialogDesktop.cpp):
    // restored from the user's configuration at start.
    void RestoreDesktopState();
    // The stores are read: the folder goes first in "Zuletzt benutzt", the links from the
    // command line and those handed over meanwhile are added.
    void FolderReady();
    void SetUpRecentMenu();
    void SetUpTrayChoice();
    void UpdateTrayChoice();
    bool TrayAvailable() const;
    void ShowTrayIcon();
    // The columns' widths for the list's outer width: 30, 15, 25 and 29 per cent.
    static std::vector<int> ListColumnWidths(int listWidth);
    // The download options that a link made now copies.
    CNewLinkOptions NewLinkOptions() const;
    // Rows and stores after links were appended from index `first` on.
    void LinksAppended(std::size_t first);
    // Writes the selected links to the chosen file: serialised in slices between events,
    // written on a worker through a temporary file that replaces the file once complete.
    // A failure is told to the user.
    void ExportToFile(const CFileDialogResult& chosen, EExportSelection which,
                      EExportFormat format);
    // Reads the chosen link file and appends its links (the question on the directory
    // first); a failure is told to the user.
    void ImportLinkFile(const CFileDialogResult& chosen);
    // Makes the links of a link file's bytes on a worker, with the progress shown; false
    // when the window ended meanwhile. `others`: the lines that were not URLs and not empty.
    bool MakeLinksOf(std::string bytes, const CNewLinkOptions& options, CLinkArray& links,
                     std::size_t& others);

    IFileDialogService& m_fileDialogs;
    std::unique_ptr<CPasswordKeeper> m_passwordKeeper;
    std::unique_ptr<CLinkListModel> m_listModel;
    std::unique_ptr<CSaveScheduler> m_saver;
    std::unique_ptr<CClipboardWatcher> m_clipboard;
    QTimer* m_clipboardTimer = nullptr;  // a child of the window
    std::unique_ptr<CUserPreferences> m_preferences;
    std::unique_ptr<CAutoUpdate> m_autoUpdate;
    std::unique_ptr<CReconnect> m_reconnect;
    std::unique_ptr<CFinishNotices> m_finishNotices;
    QTimer* m_countsTimer = nullptr;  // coalesces the counts' updates; a child of the window
    CText m_notice;
    ELife m_eLife = ELife::kStarting;
    CStatusLine m_statusLine;
    QString m_strWindowTitle;
    std::vector<std::string> m_startLinks;
    CHandOverServer* m_pHandOver = nullptr;
    FolderStarter m_folderStarter;
    std::function<bool()> m_trayAvailable;
    std::unique_ptr<CTrayIcon> m_tray;
    bool m_bInTray = false;  // hidden in the notification area
    // The background save's troubles as the window shows them: one box per run of failures
    // (from the first failure until every file is written again); the status line's word on
    // them is in m_statusLine.
    struct CSaveTrouble {
        bool m_bBoxShown = false;  // this run's box has been shown
        bool m_bBoxOpen = false;   // and is still open (a run may end and begin meanwhile)
        unsigned m_uNotice = 0;    // counts the save's words, so a late clearing spares a newer one
    };
    CSaveTrouble m_saveTrouble;
    // A damaged old data.ini moved aside with the password in clear (empty: none).
    std::string m_strPasswordAside;
    // A save serialises the links in slices between events. Links are only appended, or
    // all removed at once: a reset (counted in m_iListGeneration) makes the slices start
    // anew; links appended meanwhile go into the next save.
    unsigned m_iListGeneration = 0;
    unsigned m_iSerializeGeneration = 0;
    std::size_t m_nSerializeCount = 0;
    std::size_t m_nSerializePos = 0;
    bool m_bSerializeLinksFailed = false;
};
