// Kavex Client: the program's entry.
#include <QApplication>
#include <QTranslator>

#include <csignal>

#include "app/ClientApp.h"
#include "model/PasswordStore.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"

int main(int argc, char** argv) {
    // A file-size limit makes a save fail with EFBIG, reported like a full disk, instead of
    // killing the program with the user's unsaved changes.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QTranslator qtTranslator;
    CClientApp::SetUpApplication(app, qtTranslator);

    CQtMessageBoxService messageBoxes;
    CQtFileDialogService fileDialogs;
    // Keeps no password between runs until the desktop's keyring joins.
    CNoPasswordStore passwords;
    CClientApp client(messageBoxes, fileDialogs, passwords);
    client.InitInstance();
    return client.ExitCode();
}
