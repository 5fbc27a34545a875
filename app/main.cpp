// Kavex Client: the program's entry. kavex-client [--folder DIR] [--menu] [URL...]
#include <QApplication>

#include <csignal>
#include <cstdio>

#include "app/ClientApp.h"
#include "app/CommandLine.h"
#include "app/StartFolder.h"
#include "platform/DesktopNotifier.h"
#include "platform/InstanceGuard.h"
#include "platform/KeychainPasswordStore.h"
#include "platform/ProcessProtection.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"
#include "platform/Translation.h"
#include "platform/Win1252.h"
#include "platform/WinIds.h"

namespace {

QStringList RawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

// Says on stderr why the program does not run, and in a box as well when the desktop's
// menu started it: no one reads its stderr there. Returns `status`. The message is in the
// user's language already.
int Fail(IMessageBoxService& boxes, bool fromMenu, const QString& message, int status) {
    Print(stderr, QStringLiteral("kavex-client: %1\n").arg(message));
    if (fromMenu) {
        boxes.MessageBox(nullptr, CText::Value(Win1252::FromQStringPercentEncoded(message)),
                         KX_TR("Error"), MB_OK | MB_ICONERROR);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything holds the password: no core file, and no other process of the user
    // may read this one's memory.
    if (!ProtectProcessMemory().Whole()) {
        std::fputs(
            "kavex-client: Der Speicher des Programms ließ sich nicht vor dem Auslesen durch "
            "andere Programme schützen.\n",
            stderr);
    }
    // A file-size limit makes a save fail with EFBIG, reported like a full disk, instead of
    // killing the program with the user's unsaved changes.
    std::signal(SIGXFSZ, SIG_IGN);
    // The help and the version need no display: they are answered before Qt looks for one.
    // (Qt's own options are still in the line here, so a refusal waits for the second look.)
    const CCommandLine early = CCommandLine::Parse(RawArguments(argc, argv));
    if (early.m_eAction == CCommandLine::EAction::kHelp) {
        // In the user's language: the catalogs need an application object, not a display.
        QCoreApplication core(argc, argv);
        CTranslation translation;
        CClientApp::SetUpLanguage(translation);
        Print(stdout, CCommandLine::HelpText());
        return 0;
    }
    if (early.m_eAction == CCommandLine::EAction::kVersion) {
        Print(stdout, CCommandLine::VersionText());
        return 0;
    }

    QApplication app(argc, argv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);
    CQtMessageBoxService messageBoxes;

    const CCommandLine line = CCommandLine::Parse(QCoreApplication::arguments());
    if (line.m_eAction == CCommandLine::EAction::kRefused) {
        return Fail(
            messageBoxes, line.m_bFromMenu,
            line.m_strError + Translation::Text(KX_TR(" (kavex-client --help sagt, was geht.)")),
            2);
    }
    const CStartFolder folder = CStartFolder::Resolve(line, CStartFolder::WorkingFolder());
    if (!folder.Ok()) {
        return Fail(messageBoxes, line.m_bFromMenu, folder.m_strError, 1);
    }
    if (folder.m_bCreated && !line.m_strFolder.isEmpty()) {
        Print(stderr, QStringLiteral("kavex-client: %1\n")
                          .arg(Translation::Text(KX_TR("Der Ordner „%1“ wurde angelegt."))
                                   .arg(folder.m_strPath)));
    }
    // Before anything reads the stores: one client per folder. A later start hands its links
    // to the one running there and ends.
    CInstanceGuard guard;
    const CInstanceGuard::COutcome claim = guard.Claim(folder.m_strPath, CHandOver{line.m_urls});
    if (claim.m_eClaim == CInstanceGuard::EClaim::kHandedOver) {
        return 0;
    }
    if (claim.m_eClaim == CInstanceGuard::EClaim::kFailed) {
        return Fail(messageBoxes, line.m_bFromMenu, claim.m_strMessage, 1);
    }
    if (!claim.m_strMessage.isEmpty()) {
        Print(stderr, QStringLiteral("kavex-client: %1\n").arg(claim.m_strMessage));
    }

    CQtFileDialogService fileDialogs;
    // The saved password lives in the desktop's keyring and nowhere else.
    CKeychainPasswordStore passwords;
    CClientApp client(messageBoxes, fileDialogs, passwords);
    client.SetStartDir(folder.NativePath());
    client.SetWindowTitle(folder.WindowTitle());
    client.SetStartLinks(line.m_urls);
    client.SetHandOver(guard.Server());
    // Finished downloads are announced on the desktop, when it has a notification service.
    CDesktopNotifier notifier;
    client.SetNotifier(&notifier);
    client.InitInstance();
    // The last save may have handed the keyring a password; the window is gone, so waiting
    // for its answer holds nothing up.
    if (!passwords.WaitForPendingWrites(10000)) {
        Print(stderr, QStringLiteral("kavex-client: %1\n")
                          .arg(Translation::Text(
                              KX_TR("Der Schlüsselbund hat nicht geantwortet; das Passwort ist "
                                    "womöglich nicht gespeichert."))));
    }
    return client.ExitCode();
}
