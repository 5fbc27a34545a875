// The real client (or a program like it) as a child process of a test: a private folder
// with HOME, XDG_RUNTIME_DIR (runtime/, 0700) and the start folder (start/) in it, the
// client started there on a given Qt platform, in German (LANGUAGE=de), and ended by a
// signal. No Qt, no gtest.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Where the client's stderr goes.
enum class EClientErrors {
    kDiscard,  // /dev/null
    kPipe,     // a pipe, read with CClientProcess::Errors(); no file-size limit applies to it
};

// Everything in which one start of the client differs from another.
struct CClientStart {
    std::string m_strPlatform;        // QT_QPA_PLATFORM
    std::vector<std::string> m_args;  // after the program's name
    EClientErrors m_eErrors = EClientErrors::kDiscard;
    long m_lFileSizeLimit = -1;             // RLIMIT_FSIZE of the client; -1: none
    std::filesystem::path m_workingFolder;  // empty: the test's own
    // HOME and XDG_RUNTIME_DIR of this folder (made by another CClientProcess, so that two
    // clients share them as two starts by one user do); empty: this object's own.
    std::filesystem::path m_homeFolder;
    // Further variables: "NAME=value" sets one, "NAME" removes it.
    std::vector<std::string> m_environment;
    // stdout goes where stderr goes (for the text --help prints).
    bool m_bOutputToErrors = false;
    // The soft core file limit raised to the hard one, as a desktop may start programs.
    bool m_bCoreFilesAllowed = false;
};

class CClientProcess {
public:
    CClientProcess() = default;
    ~CClientProcess();  // Stop() and RemoveFolder()
    CClientProcess(const CClientProcess&) = delete;
    CClientProcess& operator=(const CClientProcess&) = delete;

    // Makes /tmp/<prefix>-XXXXXX with runtime/ (0700) and start/ in it; false when mkdtemp
    // fails.
    bool MakeFolder(const std::string& prefix);
    const std::filesystem::path& Folder() const { return m_folder; }
    std::filesystem::path StartFolder() const { return m_folder / "start"; }

    // Starts `program` with HOME the folder and XDG_RUNTIME_DIR its runtime/. False when
    // the pipe or the fork fails.
    bool Start(const std::string& program, const CClientStart& how);
    // Sends the signal; true when kill(2) took it.
    bool Signal(int signalNumber);
    // Waits for the end, within boundMs (looking every 50 ms), or without a bound when
    // boundMs < 0. The wait status (waitpid(2)), or nothing when it has not ended (or
    // none was started).
    std::optional<int> Wait(int boundMs);
    // Sends the signal and waits without a bound; the wait status (0 when none came).
    int End(int signalNumber);
    // What the client wrote to its stderr pipe, read up to its end (once it has ended).
    std::string Errors();

    // The client's process id while it runs (-1 before a start).
    pid_t Pid() const { return m_pid; }

    // Kills (SIGKILL) and reaps the client if it still runs, and closes the stderr pipe.
    void Stop();
    void RemoveFolder();

private:
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    int m_iErrors = -1;  // the read end of the stderr pipe
};
