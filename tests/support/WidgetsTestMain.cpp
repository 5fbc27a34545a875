// Test main for widget tests: a QApplication on the offscreen platform, with the client's
// display name, which message boxes take as their title.
#include <QApplication>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    InitQtTestEnvironment(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Kavex Client"));
    return RUN_ALL_TESTS();
}
