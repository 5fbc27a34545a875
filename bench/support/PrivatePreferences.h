// The window keeps its size, place and the Auto-Update choice in the user's configuration.
// A benchmark that opens it must not change the user's own, so it gives the window a
// configuration folder of its own for as long as the benchmark runs.
#pragma once

#include <string>

class CPrivatePreferences {
public:
    // Points XDG_CONFIG_HOME at a fresh folder under /tmp; processes started afterwards
    // inherit it.
    CPrivatePreferences();
    // Removes the folder and everything the window wrote into it.
    ~CPrivatePreferences();
    CPrivatePreferences(const CPrivatePreferences&) = delete;
    CPrivatePreferences& operator=(const CPrivatePreferences&) = delete;

private:
    std::string m_strFolder;
};
