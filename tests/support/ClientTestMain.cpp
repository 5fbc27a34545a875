// Test main for the main window: a QApplication on the offscreen platform, set up as the
// client sets it up (names, icon, German standard buttons).
#include <QApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include "app/ClientApp.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    InitQtTestEnvironment(argc, argv);
    QApplication app(argc, argv);
    QTranslator translator;
    CClientApp::SetUpApplication(app, translator);
    return RUN_ALL_TESTS();
}
