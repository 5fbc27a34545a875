// The start shared by the Qt test mains.
#include "tests/support/TestEnvironment.h"

#include <cstdlib>

#include <gtest/gtest.h>

void InitQtTestEnvironment(int& argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // The tests read the program's own texts, which are German: the desktop's language of
    // the machine they run on must not change them. LANGUAGE is the first the client asks
    // (Translation::DesktopLanguage); the clients the tests start inherit it. A test of
    // another language installs it itself.
    ::setenv("LANGUAGE", "de", 1);
    ::testing::InitGoogleTest(&argc, argv);
}
