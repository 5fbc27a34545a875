// What every Qt test binary does before it creates its application object.
#pragma once

#include <optional>
#include <string>

// Defaults QT_QPA_PLATFORM to "offscreen" and lets GoogleTest take its flags from the command
// line. Test discovery runs the binary without the test
// environment, so the platform must be set here, before the application object exists.
void InitQtTestEnvironment(int& argc, char** argv);

// The desktop's language as the client reads it (LANGUAGE, the first variable it asks) while
// this lives; the old value comes back after. The tests read the program's German texts, so
// whatever sets up the client's language (CClientApp::SetUpApplication) runs inside one of
// these, and only there: the system's own messages (strerror) stay in the machine's language.
class CDesktopLanguage {
public:
    explicit CDesktopLanguage(const char* language);
    ~CDesktopLanguage();
    CDesktopLanguage(const CDesktopLanguage&) = delete;
    CDesktopLanguage& operator=(const CDesktopLanguage&) = delete;

private:
    std::optional<std::string> m_old;
};
