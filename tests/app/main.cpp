// Test main for the main window: a QApplication on the offscreen platform, set up as the
// client sets it up.
#include <QApplication>
#include <QTranslator>

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/ClientApp.h"

int main(int argc, char** argv) {
    // Test discovery runs this binary without the test environment.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QTranslator translator;
    CClientApp::SetUpApplication(app, translator);
    return RUN_ALL_TESTS();
}
