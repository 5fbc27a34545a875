// Test main for tests that need an event loop but no widgets (sockets, the server connection).
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    InitQtTestEnvironment(argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
