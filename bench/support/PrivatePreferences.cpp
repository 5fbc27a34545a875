// A configuration folder of the benchmark's own.
#include "PrivatePreferences.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

CPrivatePreferences::CPrivatePreferences() {
    char pattern[] = "/tmp/kavex-bench-config-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        // Without a folder of its own the benchmark must not run on the user's settings.
        std::perror("bench: no private configuration folder");
        std::exit(1);
    }
    m_strFolder = pattern;
    ::setenv("XDG_CONFIG_HOME", m_strFolder.c_str(), 1);
}

CPrivatePreferences::~CPrivatePreferences() {
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
}
