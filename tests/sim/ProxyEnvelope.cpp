// The client's proxy envelope for the sim tests.
#include "ProxyEnvelope.h"

// Puts user, password and command unescaped into a fixed HEAD request; the zero byte is appended
// separately because a literal would stop at it.
std::string ProxyEnvelope(const std::string& user, const std::string& password,
                          const std::string& command) {
    return "HEAD http://127.0.0.1:5560 HTTP/1.1\r\nUser-Agent: Kavex Client\r\nHost: "
           "127.0.0.1:5560\r\nConnection: Keep-Alive\r\nKavex USER: " +
           user + "\r\nKavex PASS: " + password + "\r\nKavex CMD: " + command + "\r\n\r\n\x12" +
           std::string(1, '\0');
}
