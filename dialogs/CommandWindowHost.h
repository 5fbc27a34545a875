// What the command window needs from the main window: a new link from the input line, and
// a request handed to the connection. The main window implements it.
#pragma once

#include <string>

class ICommandWindowHost {
public:
    virtual ~ICommandWindowHost() = default;
    // Appends a link in state "local" for the URL (Windows-1252 bytes), taken as it stands.
    virtual void AddLink(std::string url) = 0;
    // Hands a request to the connection: kind 0 sends text as one command, kind 1 starts the
    // submission batch (text ignored). False when neither connected nor in proxy mode.
    virtual bool SendToServer(int kind, std::string text) = 0;
};
