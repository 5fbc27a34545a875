// Kavex Client: the program's entry.
#include <QApplication>
#include <QTranslator>

#include "app/ClientApp.h"
#include "model/PasswordStore.h"
#include "platform/QtFileDialogService.h"
#include "platform/QtMessageBoxService.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTranslator qtTranslator;
    CClientApp::SetUpApplication(app, qtTranslator);

    CQtMessageBoxService messageBoxes;
    CQtFileDialogService fileDialogs;
    // Keeps no password between runs until the desktop's keyring joins.
    CNoPasswordStore passwords;
    CClientApp client(messageBoxes, fileDialogs, passwords);
    client.InitInstance();
    return 0;
}
