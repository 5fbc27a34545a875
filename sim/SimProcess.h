// Starts kavex-sim as a child process for tests and benchmarks: free ports, the two ports
// read from its first line, and the process ended by its pid when this object goes.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CSimProcess {
public:
    CSimProcess() = default;
    ~CSimProcess();
    CSimProcess(const CSimProcess&) = delete;
    CSimProcess& operator=(const CSimProcess&) = delete;

    // Starts the binary with args. Unless args name them, "--port 0" and "--proxy-port 0"
    // are added, so the ports are free ones. stderrPath: file for the sim's stderr (its
    // --verbose lines), empty to share ours. Waits up to 10 s for the first line; false
    // with the reason in error when it does not come.
    bool Start(const std::vector<std::string>& args, std::string& error,
               const std::string& stderrPath = {});
    // Sends SIGTERM and waits (up to 5 s, then SIGKILL). True when it ended cleanly (exit 0).
    bool Stop();

    int ServerPort() const { return m_iServerPort; }
    int ProxyPort() const { return m_iProxyPort; }  // -1 with "--proxy-port off"
    pid_t Pid() const { return m_pid; }
    bool Running() const { return m_pid > 0; }
    const std::string& FirstLine() const { return m_strFirstLine; }

    // kavex-sim in the folder of the running executable (<build>/bin).
    static std::string BinaryPath();
    // Reads "kavex-sim: server <addr>:<port> proxy <addr>:<port>|off".
    static bool ParseFirstLine(const std::string& line, int& serverPort, int& proxyPort);

private:
    pid_t m_pid = -1;
    int m_iServerPort = -1;
    int m_iProxyPort = -1;
    std::string m_strFirstLine;
};
