// The request the client sends through the proxy, as the sim tests build it.
#pragma once

#include <string>

// The client's whole envelope for one command, with its closing 0x12 0x00.
std::string ProxyEnvelope(const std::string& user, const std::string& password,
                          const std::string& command);
