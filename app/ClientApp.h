// The application: sets up Qt for the client (German standard buttons, name, icon), runs the
// main window modally and ends the program when it returns.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

class CMainDialog;
class IFileDialogService;
class IMessageBoxService;
class INotifier;
class IPasswordStore;
class CHandOverServer;
class QApplication;
class QTranslator;

class CClientApp {
public:
    CClientApp(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
               IPasswordStore& passwords);

    // The name, icon and German translation of Qt's own texts for the whole program. The
    // translator must live as long as the application.
    static void SetUpApplication(QApplication& app, QTranslator& qtTranslator);

    // Where the stores are kept; empty (the default): the current directory at start.
    void SetStartDir(std::string dir) { m_strStartDir = std::move(dir); }
    // The window's title, which names the start folder outside the user's data folder
    // ("Kavex Client — NAS"); every box and notice of the program names it too. Empty (the
    // default): "Kavex Client".
    void SetWindowTitle(QString title);
    // Links from the command line, added once the stores are read.
    void SetStartLinks(QStringList urls) { m_startLinks = std::move(urls); }
    // Where later starts in the folder hand over their links; none (the default): nobody can.
    void SetHandOver(CHandOverServer* server) { m_pHandOver = server; }
    // Where the window's notices for finished downloads go; none (the default): no notices.
    void SetNotifier(INotifier* notifier) { m_pNotifier = notifier; }

    // Runs the whole program: the main window, until it ends. The system's requests to end
    // (SIGTERM, SIGINT, SIGHUP, the end of the session) end it whatever is open, also during
    // the start-up: the stores are saved as they stand, the boxes and dialogs close as
    // cancelled (CProgramEnd). Returns false, as the program then ends.
    bool InitInstance();
    // The process's exit status after InitInstance: 0, or 1 when the system ended the
    // program and its save failed (the reason went to stderr).
    int ExitCode() const { return m_iExitCode; }

    // The running main window (nullptr outside InitInstance), for tests.
    CMainDialog* MainWindow() const { return m_pMainWnd; }

private:
    IMessageBoxService& m_messageBoxes;
    IFileDialogService& m_fileDialogs;
    IPasswordStore& m_passwords;
    std::string m_strStartDir;
    QString m_strWindowTitle;
    QStringList m_startLinks;
    CHandOverServer* m_pHandOver = nullptr;
    INotifier* m_pNotifier = nullptr;
    CMainDialog* m_pMainWnd = nullptr;
    int m_iExitCode = 0;
};
