// Kavex Client: the program's entry.
#include <QApplication>

#include <csignal>
#include <cstdio>

#include "app/ClientApp.h"
#include "platform/DesktopNotifier.h"
#include "platform/KeychainPasswordStore.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"
#include "platform/Translation.h"

int main(int argc, char** argv) {
    // A file-size limit makes a save fail with EFBIG, reported like a full disk, instead of
    // killing the program with the user's unsaved changes.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);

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
        const QString text = Translation::Text(
            KX_TR("Der Schlüsselbund hat nicht geantwortet; das Passwort ist womöglich nicht "
                  "gespeichert."));
        std::fprintf(stderr, "kavex-client: %s\n", text.toLocal8Bit().constData());
    }
    return client.ExitCode();
}
