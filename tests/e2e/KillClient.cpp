// The client as the kill test runs it: the real application object and main window with its
// real sockets and stores in the folder named on the command line, offscreen, with boxes
// recorded instead of shown. It connects at once (the login starts the submission batch)
// and runs until a signal ends it. Its full saves come far more often than the user's, so
// that kills also meet them: links.dat is written whole whenever the journal holds 16 KiB.
// Usage: autosave_kill_client <start folder>
#include <QApplication>
#include <QTimer>

#include <cstdlib>

#include "app/ClientApp.h"
#include "app/MainDialog.h"
#include "model/PasswordStore.h"
#include "platform/RecordingFileDialogService.h"
#include "platform/RecordingMessageBoxService.h"
#include "platform/Translation.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    CTranslation translation;
    CClientApp::SetUpApplication(app, translation);
    CRecordingMessageBoxService boxes;
    CRecordingFileDialogService files;
    CNoPasswordStore passwords;
    CClientApp client(boxes, files, passwords);
    client.SetStartDir(argv[1]);
    QTimer::singleShot(0, [&] {
        if (CMainDialog* w = client.MainWindow()) {
            w->Saver().SetFoldThreshold(16 * 1024);
            w->OnConnect();
        }
    });
    client.InitInstance();
    return client.ExitCode();
}
