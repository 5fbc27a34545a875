// The start shared by the Qt test mains.
#include "tests/support/TestEnvironment.h"

#include <cstdlib>

#include <gtest/gtest.h>

// Holds LANGUAGE at a chosen value for an object's life and readies a test process; m_old without
// a value means the variable was unset, which the destructor tells from empty.
CDesktopLanguage::CDesktopLanguage(const char* language) {
    if (const char* old = std::getenv("LANGUAGE")) m_old = old;
    ::setenv("LANGUAGE", language, 1);
}

CDesktopLanguage::~CDesktopLanguage() {
    if (m_old) {
        ::setenv("LANGUAGE", m_old->c_str(), 1);
    } else {
        ::unsetenv("LANGUAGE");
    }
}

void InitQtTestEnvironment(int& argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ::testing::InitGoogleTest(&argc, argv);
}
