// A private folder per test of the store files, removed with the files left in it, and
// the files' bytes in and out (tests/support/FileBytes.h).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/Stores.h"
#include "tests/support/FileBytes.h"

inline std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "kavex-stores-XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        m_dir = templ;
    }
    void TearDown() override {
        for (const auto& n : ListDir(m_dir)) unlink(JoinPath(m_dir, n).c_str());
        rmdir(m_dir.c_str());
    }
    std::string Path(const char* name) const { return JoinPath(m_dir, name); }
    std::string m_dir;
};
