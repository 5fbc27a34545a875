// What the command handler asks of the running server for USERS, VAR and SYSINFO.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ISimServerInfo {
public:
    virtual ~ISimServerInfo() = default;
    // Names of the users logged in now, each once, in the order they logged in.
    virtual std::vector<std::string> OnlineUsers() const = 0;
    virtual int Connections() const = 0;
    virtual int64_t UptimeMs(int64_t nowMs) const = 0;
};
