// The start shared by the Qt test mains.
#include "tests/support/TestEnvironment.h"

#include <cstdlib>

#include <gtest/gtest.h>

void InitQtTestEnvironment(int& argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
}
