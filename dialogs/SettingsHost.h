// What the settings dialogs need from the main window: the settings record they start from,
// and what the user's preferences keep beside it.
#pragma once

#include <string>

class CData;

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;
    virtual CData& Data() = 0;
    // Whether the direct connection to this server and port uses TLS.
    virtual bool UseTls(const std::string& server, int port) {
        (void)server;
        (void)port;
        return false;
    }
    // "Verbindung halten" for the server (Windows-1252) at the port, as the user keeps it.
    virtual bool KeepConnection(const std::string& server, int port) {
        (void)server;
        (void)port;
        return false;
    }
};
