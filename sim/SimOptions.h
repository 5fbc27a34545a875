// The settings of kavex-sim, read from its command line: addresses, ports, credentials, the
// simulated downloads and the fault switches that tests and demos turn on.
#pragma once

#include <string>
#include <vector>

struct CSimOptions {
    std::string m_strListen = "127.0.0.1";
    int m_iPort = 5560;
    int m_iProxyPort = 8080;  // -1: no proxy
    int m_iWalk = 0;          // listen on port + walk only

    bool m_bCheckLogin = false;  // set by --user, --password or --password-file
    std::string m_strUser;
    std::string m_strPassword;

    int m_iDurationMs = 8000;
    long long m_llSize = 2000000;
    std::string m_strFailPattern = "*fail*";
    std::string m_strFailText = "404 Not Found";

    // Fault switches.
    int m_iPieceSize = 0;  // 0: whole replies
    int m_iPieceDelayMs = 20;
    bool m_bTwoInOne = false;
    std::string m_strSecondReply;  // empty: a copy of the reply
    int m_iDelayMs = 0;
    int m_iCloseAfter = 0;                   // 0: never
    std::vector<std::string> m_vGarbageFor;  // command words, or "ALL"
    std::vector<std::string> m_vSilentFor;   // command words, or "ALL"
    // REGET restarts a job under a new ID, and STATUS names another job's ID than the one
    // asked for (kOtherIdOffset above it).
    bool m_bOtherIds = false;
    static constexpr int kOtherIdOffset = 1000;

    int m_iMaxClients = 512;
    bool m_bVerbose = false;

    // TLS on the server port (both or neither): the certificate chain and its key, PEM.
    std::string m_strTlsCert;
    std::string m_strTlsKey;
    bool Tls() const { return !m_strTlsCert.empty(); }

    // Whether a reply to this command word is replaced by garbage or left out.
    bool GarbageFor(const std::string& word) const;
    bool SilentFor(const std::string& word) const;
};

struct CSimOptionsResult {
    bool bOk = false;
    bool bHelp = false;  // --help: print SimHelpText() and end
    std::string strError;
    CSimOptions options;
};

CSimOptionsResult ParseSimOptions(const std::vector<std::string>& args);
std::string SimHelpText();
