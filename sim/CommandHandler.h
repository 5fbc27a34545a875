// The server's side of the protocol without any I/O: one command text in, one reply text
// out, against the job table and the state of the connection it came on.
#pragma once

#include <cstdint>
#include <string>

#include "sim/JobTable.h"
#include "sim/SimOptions.h"
#include "sim/SimServerInfo.h"

struct CSimSession {
    bool bProxy = false;  // one command through the proxy, its user already checked
    bool bLoggedIn = false;
    std::string strUser;
};

struct CSimReply {
    std::string strText;  // without the NUL that ends it on the wire
    bool bClose = false;  // close the connection once the reply has gone out
};

class CCommandHandler {
public:
    CCommandHandler(const CSimOptions& options, CJobTable& jobs, const ISimServerInfo& info);

    CSimReply Handle(const std::string& command, CSimSession& session, int64_t nowMs);

    // True when the pair may log in: always without --user/--password, else only that pair.
    bool CheckLogin(const std::string& user, const std::string& password) const;

    // The command word, upper-cased ("" for an empty command), as the fault switches name it.
    static std::string CommandWord(const std::string& command);
    // The command as a log line may show it: a LOGIN's password replaced by ***.
    static std::string ForLog(const std::string& command);
    // Splits "LOGIN <user> <password>" as the client builds it: the user runs to the next
    // blank, the password is all the rest (it may hold blanks).
    static void SplitLogin(const std::string& command, std::string& user, std::string& password);
    // Fixed bytes that are no reply at all (no NUL among them), for the garbage fault.
    static std::string Garbage();

private:
    CSimReply Login(const std::string& command, CSimSession& session);
    CSimReply Get(const std::string& keyword, const std::string& command, int64_t nowMs);
    CSimReply Reget(const std::string& command, int64_t nowMs);
    CSimReply Status(const std::string& command, int64_t nowMs);
    CSimReply Users() const;
    CSimReply Var(int64_t nowMs) const;
    CSimReply Store(const std::string& command) const;
    CSimReply SysInfo(int64_t nowMs) const;

    const CSimOptions& m_options;
    CJobTable& m_jobs;
    const ISimServerInfo& m_info;
};
