// Kavex Client: the program's entry.
#include <QApplication>
#include <QTranslator>

#include <csignal>
#include <cstdio>

#include "app/ClientApp.h"
#include "platform/DesktopNotifier.h"
#include "platform/KeychainPasswordStore.h"
#include "platform/ProcessProtection.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"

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
    QApplication app(argc, argv);
    QTranslator qtTranslator;
    CClientApp::SetUpApplication(app, qtTranslator);

    CQtMessageBoxService messageBoxes;
    CQtFileDialogService fileDialogs;
    // The saved password lives in the desktop's keyring and nowhere else.
    CKeychainPasswordStore passwords;
    CClientApp client(messageBoxes, fileDialogs, passwords);
    // Finished downloads are announced on the desktop, when it has a notification service.
    CDesktopNotifier notifier;
    client.SetNotifier(&notifier);
    client.InitInstance();
    // The last save may have handed the keyring a password; the window is gone, so waiting
    // for its answer holds nothing up.
    if (!passwords.WaitForPendingWrites(10000)) {
        std::fputs(
            "kavex-client: Der Schlüsselbund hat nicht geantwortet; das Passwort ist "
            "womöglich nicht gespeichert.\n",
            stderr);
    }
    return client.ExitCode();
}
