// The proxy envelope byte for byte, and the unwrapping of the proxy's answer.
#include "net/ProxyEnvelope.h"

#include <cstddef>

#include "net/HostName.h"

namespace {

const char kAnswerLabel[] = "Kavex Answer:";

bool HasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string CutAtNul(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

EEnvelope BuildProxyEnvelope(const CEnvelopeFields& fields, std::string& envelope) {
    envelope.clear();
    const std::string server = CutAtNul(fields.m_strServer);
    const std::string user = CutAtNul(fields.m_strUser);
    const std::string password = CutAtNul(fields.m_strPassword);
    const std::string command = CutAtNul(fields.m_strCommand);
    // The host stands in the request line's URL and in "Host:", the rest in header lines.
    if (!IsHostName(server)) return EEnvelope::kBadServer;
    if (HasLineBreak(user) || HasLineBreak(password) || HasLineBreak(command)) {
        return EEnvelope::kLineBreak;
    }
    const std::string hostPort = HostInUrl(server) + ":" + std::to_string(fields.m_iServerPort);
    envelope.reserve(160 + hostPort.size() * 2 + user.size() + password.size() + command.size());
    envelope += "HEAD http://" + hostPort + " HTTP/1.1\r\n";
    envelope += "User-Agent: Kavex Client\r\n";
    envelope += "Host: " + hostPort + "\r\n";
    envelope += "Connection: Keep-Alive\r\n";
    envelope += "Kavex USER: " + user + "\r\n";
    envelope += "Kavex PASS: " + password + "\r\n";
    envelope += "Kavex CMD: " + command + "\r\n\r\n\x12";
    return EEnvelope::kOk;
}

std::string UnwrapProxyAnswer(const std::string& response) {
    std::size_t start = response.find(kAnswerLabel);
    if (start == std::string::npos) return std::string();
    start += sizeof(kAnswerLabel) - 1;
    // Blanks after the colon are the header's optional white space, not part of the reply.
    while (start < response.size() && (response[start] == ' ' || response[start] == '\t')) {
        ++start;
    }
    const std::size_t end = response.find("\r\n", start);
    if (end == std::string::npos) return std::string();
    return response.substr(start, end - start);
}
