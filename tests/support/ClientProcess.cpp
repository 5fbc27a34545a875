// The real client as a child process of a test.
#include "tests/support/ClientProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

// The client is ended first, so that it cannot write into the folder while it is being removed.
CClientProcess::~CClientProcess() {
    Stop();
    RemoveFolder();
}

bool CClientProcess::MakeFolder(const std::string& prefix) {
    std::string templ = "/tmp/" + prefix + "-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr) return false;
    m_folder = templ;
    fs::create_directory(m_folder / "runtime");
    // Set explicitly, because create_directory leaves the mode to the umask and a runtime folder
    // must be its owner's only.
    fs::permissions(m_folder / "runtime", fs::perms::owner_all);
    fs::create_directory(StartFolder());
    return true;
}

// True means only that the fork succeeded. A child that cannot enter its working folder exits with
// 126, and one whose execv fails with 127; both show up in Wait's status. An earlier client must
// have been waited for or stopped, as m_pid is overwritten.
bool CClientProcess::Start(const std::string& program, const CClientStart& how) {
    // The arguments and paths are made before the fork, as the child is to use them.
    std::vector<std::string> args{program};
    args.insert(args.end(), how.m_args.begin(), how.m_args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not grow or change from here on.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path homeFolder = how.m_homeFolder.empty() ? m_folder : how.m_homeFolder;
    const std::string home = homeFolder.string();
    const std::string runtime = (homeFolder / "runtime").string();
    std::vector<std::string> environment = how.m_environment;
    const std::string workingFolder = how.m_workingFolder.string();

    if (m_iErrors >= 0) ::close(m_iErrors);
    m_iErrors = -1;
    int pipeFds[2] = {-1, -1};
    // Close-on-exec keeps both pipe ends out of the started program. The copy that dup2 puts on
    // descriptor 2 does not inherit the flag and stays open.
    if (how.m_eErrors == EClientErrors::kPipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    m_pid = ::fork();
    if (m_pid < 0) {
        if (pipeFds[0] >= 0) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        return false;
    }
    if (m_pid == 0) {
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(126);
        if (how.m_eErrors == EClientErrors::kPipe) {
            ::dup2(pipeFds[1], 2);
        } else {
            const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (null >= 0) ::dup2(null, 2);
        }
        // Comes after stderr has been redirected, so stdout follows it to the pipe or /dev/null.
        if (how.m_bOutputToErrors) ::dup2(2, 1);
        if (how.m_lFileSizeLimit >= 0) {
            rlimit limit{};
            limit.rlim_cur = static_cast<rlim_t>(how.m_lFileSizeLimit);
            // The hard limit is lowered too, so an unprivileged client cannot raise it again. With
            // 0, no regular file can receive a single byte.
            limit.rlim_max = static_cast<rlim_t>(how.m_lFileSizeLimit);
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (how.m_bCoreFilesAllowed) {
            rlimit limit{};
            ::getrlimit(RLIMIT_CORE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_CORE, &limit);
        }
        ::setenv("QT_QPA_PLATFORM", how.m_strPlatform.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        // The client's texts are German, as the tests read them, whatever the machine's
        // locale: LANGUAGE is the first the client asks. A test's own variables come after.
        ::setenv("LANGUAGE", "de", 1);
        for (std::string& variable : environment) {
            const std::size_t eq = variable.find('=');
            if (eq == std::string::npos) {
                ::unsetenv(variable.c_str());
            } else {
                // Splits the string in place: in "A=b=c" eq is 1, and the NUL there leaves the
                // name "A" and the value "b=c".
                variable[eq] = '\0';
                ::setenv(variable.c_str(), variable.c_str() + eq + 1, 1);
            }
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent must give up its write end, or the read in Errors would never see the end of the
    // pipe.
    if (pipeFds[1] >= 0) {
        ::close(pipeFds[1]);
        m_iErrors = pipeFds[0];
    }
    return true;
}

bool CClientProcess::Signal(int signalNumber) {
    return m_pid > 0 && ::kill(m_pid, signalNumber) == 0;
}

std::optional<int> CClientProcess::Wait(int boundMs) {
    if (m_pid <= 0) return std::nullopt;
    int status = 0;
    if (boundMs < 0) {
        ::waitpid(m_pid, &status, 0);
        // Once reaped, the id may be given to another process. Forgetting it keeps Signal and Stop
        // from hitting a stranger.
        m_pid = -1;
        return status;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    // WNOHANG returns 0 while the client runs. The deadline is checked after each look, so even a
    // bound of 0 looks once. On a timeout m_pid is kept, and the client can still be signalled or
    // waited for.
    while (::waitpid(m_pid, &status, WNOHANG) != m_pid) {
        if (std::chrono::steady_clock::now() > until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    m_pid = -1;
    return status;
}

int CClientProcess::End(int signalNumber) {
    Signal(signalNumber);
    return Wait(-1).value_or(0);
}

std::string CClientProcess::Errors() {
    std::string text;
    char buf[4096];
    ssize_t n = 0;
    // Blocks until every write end is closed, so a running client would hold it up. Without a pipe
    // the text is empty; what has been read is not returned again.
    while (m_iErrors >= 0 && (n = ::read(m_iErrors, buf, sizeof buf)) > 0) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

void CClientProcess::Stop() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    if (m_iErrors >= 0) ::close(m_iErrors);
    m_iErrors = -1;
}

void CClientProcess::RemoveFolder() {
    if (m_folder.empty()) return;
    std::error_code ec;
    // The error_code form reports failures without throwing, which matters because the destructor
    // comes through here.
    fs::remove_all(m_folder, ec);
    m_folder.clear();
}
