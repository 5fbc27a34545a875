// The application object.
#include "app/ClientApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/MainDialog.h"
#include "platform/ProgramEnd.h"
#include "platform/Resources.h"
#include "platform/TerminationSignals.h"
#include "platform/Win1252.h"

CClientApp::CClientApp(IMessageBoxService& messageBoxes, IFileDialogService& fileDialogs,
                       IPasswordStore& passwords)
    : m_messageBoxes(messageBoxes), m_fileDialogs(fileDialogs), m_passwords(passwords) {}

void CClientApp::SetUpApplication(QApplication& app, QTranslator& qtTranslator) {
    QApplication::setApplicationName(QStringLiteral("kavex-client"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavex Client"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    // The name of the installed menu entry (and of its icon): Wayland desktops match the
    // window to its entry by it, and the desktop's notices name it.
    QApplication::setDesktopFileName(QStringLiteral(KAVEX_APP_ID));
    QApplication::setWindowIcon(CResources::LoadIcon(128));
    // Without the translation the standard buttons read "&Yes", "&No", "Cancel".
    if (qtTranslator.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtTranslator);
    }
    // The window is run modally; its end ends the program, not the last window closing.
    QApplication::setQuitOnLastWindowClosed(false);
}

void CClientApp::SetWindowTitle(QString title) {
    m_strWindowTitle = std::move(title);
    // Qt adds the display name to every window's title; as the window's own title it is
    // not added twice.
    QApplication::setApplicationDisplayName(
        m_strWindowTitle.isEmpty() ? QStringLiteral("Kavex Client") : m_strWindowTitle);
}

bool CClientApp::InitInstance() {
    m_iExitCode = 0;
    // Made before the window and gone after it: a signal that comes while the window is
    // built or its start-up box is open ends the program too.
    CProgramEnd end;
    CTerminationSignals termination;
    QObject::connect(&termination, &CTerminationSignals::TerminationRequested, &end,
                     &CProgramEnd::Request, Qt::DirectConnection);
    CMainDialog dialog(m_messageBoxes, m_fileDialogs, m_passwords);
    dialog.SetStartDir(m_strStartDir);
    dialog.SetNotifier(m_pNotifier);
    dialog.SetWindowTitleText(m_strWindowTitle);
    std::vector<std::string> links;
    for (const QString& url : m_startLinks)
        links.push_back(Win1252::FromQStringPercentEncoded(url));
    dialog.SetStartLinks(std::move(links));
    dialog.SetHandOver(m_pHandOver);
    // The window saves before the boxes close, so what they would have changed stays as it
    // was (a "reset Liste " answered by the signal keeps the list).
    QObject::connect(
        &end, &CProgramEnd::Requested, &dialog,
        [this, &dialog] {
            if (!dialog.OnTerminationRequest()) {
                m_iExitCode = 1;
            }
        },
        Qt::DirectConnection);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return false;
}
