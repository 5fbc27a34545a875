// What the settings dialogs need from the main window: the settings record they start from,
// and what the user keeps beside it.
#pragma once

#include <string>

class CData;

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;
    virtual CData& Data() = 0;
    // "Verbindung halten" for the server (Windows-1252) at the port, as the user keeps it.
    virtual bool KeepConnection(const std::string& server, int port) {
        (void)server;
        (void)port;
        return false;
    }
};
