// Starts kavex-sim as a child process for tests and benchmarks.
#include "sim/SimProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

// Runs one child per object and keeps its pid and ports until the child has been reaped. Start
// first calls Stop, then builds the argument list, forks, executes the binary with stdout on a
// pipe, and reads that pipe until the first newline. ParseFirstLine turns that line into the two
// ports, with ReadPort taking each one. Failures after the fork go back through Stop, so a child
// that started badly is reaped as well.
CSimProcess::~CSimProcess() {
    Stop();
}

// Cuts the running executable's path after its last slash, so /b/bin/test gives /b/bin/kavex-sim.
// If the link cannot be read, the bare name is used, which execv looks up in the current directory
// and not in PATH.
std::string CSimProcess::BinaryPath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "kavex-sim";
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.find_last_of('/') + 1) + "kavex-sim";
}

// Reads the port of the word at pos and moves pos past the space after it: from pos 0, "[::1]:5560
// proxy off" gives 5560 and pos 11. On false, port and pos are unchanged.
static bool ReadPort(const std::string& text, size_t& pos, int& port) {
    // The port follows the last colon of "<addr>:<port>" (IPv6 addresses hold colons too).
    const size_t end = text.find(' ', pos);
    const std::string hostPort = text.substr(pos, end == std::string::npos ? end : end - pos);
    const size_t colon = hostPort.find_last_of(':');
    if (colon == std::string::npos) return false;
    char* stop = nullptr;
    const long value = std::strtol(hostPort.c_str() + colon + 1, &stop, 10);
    // An empty port, as in "host:", converts to 0 and fails the lower bound.
    if (*stop != '\0' || value < 1 || value > 65535) return false;
    port = static_cast<int>(value);
    pos = end == std::string::npos ? text.size() : end + 1;
    return true;
}

bool CSimProcess::ParseFirstLine(const std::string& line, int& serverPort, int& proxyPort) {
    static const std::string kServer = "kavex-sim: server ";
    if (line.rfind(kServer, 0) != 0) return false;
    size_t pos = kServer.size();
    if (!ReadPort(line, pos, serverPort)) return false;
    if (line.compare(pos, 6, "proxy ") != 0) return false;
    pos += 6;
    if (line.compare(pos, std::string::npos, "off") == 0) {
        proxyPort = -1;
        return true;
    }
    // The size test refuses a further word after the proxy port.
    return ReadPort(line, pos, proxyPort) && pos == line.size();
}

static bool HasArg(const std::vector<std::string>& args, const std::string& name) {
    for (const std::string& a : args)
        if (a == name || a.rfind(name + "=", 0) == 0) return true;
    return false;
}

bool CSimProcess::Start(const std::vector<std::string>& args, std::string& error,
                        const std::string& stderrPath) {
    Stop();
    std::vector<std::string> full{BinaryPath()};
    if (!HasArg(args, "--port")) full.insert(full.end(), {"--port", "0"});
    if (!HasArg(args, "--proxy-port")) full.insert(full.end(), {"--proxy-port", "0"});
    full.insert(full.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of full, so full must not change between here and execv.
    for (std::string& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);

    int errFd = -1;
    if (!stderrPath.empty()) {
        errFd = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (errFd < 0) {
            error = "cannot open " + stderrPath + ": " + std::strerror(errno);
            return false;
        }
    }
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        if (errFd >= 0) close(errFd);
        return false;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(out[0]);
        close(out[1]);
        if (errFd >= 0) close(errFd);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to exec. The sim ends with the test that
        // started it, even when that test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would come, so the child
        // checks for a new parent itself.
        if (getppid() != parent) _exit(127);
        // The descriptors made by dup2 lack the close-on-exec flag, so they survive execv while
        // the originals close.
        dup2(out[1], STDOUT_FILENO);
        if (errFd >= 0) dup2(errFd, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that exits early shows up as end of file in the
    // loop below.
    close(out[1]);
    if (errFd >= 0) close(errFd);
    m_pid = pid;

    std::string line;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool done = false;
    while (!done) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed =
            (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= 10000) break;
        pollfd p{out[0], POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the elapsed time decides: at 9990
        // ms only 10 ms are left to wait.
        if (poll(&p, 1, static_cast<int>(10000 - elapsed)) <= 0) continue;
        char c;
        const ssize_t n = read(out[0], &c, 1);
        if (n <= 0) break;  // the sim ended before it listened
        if (c == '\n')
            done = true;
        else
            line += c;
    }
    close(out[0]);
    m_strFirstLine = line;
    if (!done || !ParseFirstLine(line, m_iServerPort, m_iProxyPort)) {
        error = done ? "unexpected first line from kavex-sim: " + line
                     : "kavex-sim (" + full[0] + ") did not start listening";
        Stop();
        return false;
    }
    return true;
}

bool CSimProcess::Stop() {
    if (m_pid <= 0) return false;
    kill(m_pid, SIGTERM);
    int status = 0;
    bool exited = false;
    // 500 rounds of 10 ms make the 5 s limit. WNOHANG lets the loop notice the exit within about
    // one pause.
    for (int i = 0; i < 500; ++i) {
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid || r < 0) {
            exited = r == m_pid;
            break;
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (!exited) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
    m_iServerPort = m_iProxyPort = -1;
    // A child killed by a signal, SIGTERM included, does not count as a clean end.
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
