// Test main for the main window: a QApplication on the offscreen platform, set up as the
// client sets it up (names, icon, German texts and standard buttons), with a configuration
// folder of its own, so what one test's window keeps for the user (Auto-Update, its size)
// never reaches another test or the user running the tests.
#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/ClientApp.h"
#include "platform/Translation.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    InitQtTestEnvironment(argc, argv);
    QTemporaryDir config;
    if (!config.isValid() ||
        ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1) != 0) {
        return 2;
    }
    QApplication app(argc, argv);
    CTranslation translation;
    {
        // The window tests read the German texts, whatever the machine's locale.
        CDesktopLanguage german("de");
        CClientApp::SetUpApplication(app, translation);
    }
    return RUN_ALL_TESTS();
}
