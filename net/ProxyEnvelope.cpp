// The proxy envelope byte for byte, and the unwrapping of the proxy's answer.
#include "net/ProxyEnvelope.h"

#include <cstddef>
#include <string_view>

#include "model/Wipe.h"
#include "net/HostName.h"

namespace {

const char kAnswerLabel[] = "Kavex Answer:";

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The C string a field stands for: up to its first NUL, without a copy.
std::string_view UpToNul(const std::string& text) {
    return std::string_view(text).substr(0, text.find('\0'));
}

}  // namespace

CEnvelopeFields::~CEnvelopeFields() {
    WipeString(m_strPassword);
}

std::string CutAtNul(std::string text) {
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

EEnvelope BuildProxyEnvelope(const CEnvelopeFields& fields, std::string& envelope) {
    WipeString(envelope);
    const std::string_view server = UpToNul(fields.m_strServer);
    const std::string_view user = UpToNul(fields.m_strUser);
    const std::string_view password = UpToNul(fields.m_strPassword);
    const std::string_view command = UpToNul(fields.m_strCommand);
    // The host stands in the request line's URL and in "Host:", the rest in header lines.
    if (!IsHostName(server)) return EEnvelope::kBadServer;
    if (HasLineBreak(user) || HasLineBreak(password) || HasLineBreak(command)) {
        return EEnvelope::kLineBreak;
    }
    const std::string hostPort = HostInUrl(server) + ":" + std::to_string(fields.m_iServerPort);
    // All at once, and the NUL behind: growing would leave the password in the old buffer.
    envelope.reserve(160 + hostPort.size() * 2 + user.size() + password.size() + command.size() +
                     1);
    envelope.append("HEAD http://").append(hostPort).append(" HTTP/1.1\r\n");
    envelope.append("User-Agent: Kavex Client\r\n");
    envelope.append("Host: ").append(hostPort).append("\r\n");
    envelope.append("Connection: Keep-Alive\r\n");
    envelope.append("Kavex USER: ").append(user).append("\r\n");
    AppendSecret(envelope, "Kavex PASS: ");
    AppendSecret(envelope, password);
    AppendSecret(envelope, "\r\n");
    AppendSecret(envelope, "Kavex CMD: ");
    AppendSecret(envelope, command);
    AppendSecret(envelope, "\r\n\r\n\x12");
    return EEnvelope::kOk;
}

void BuildLoginMessage(const std::string& user, const std::string& password, std::string& message) {
    WipeString(message);
    const std::string_view name = UpToNul(user);
    const std::string_view secret = UpToNul(password);
    message.reserve(6 + name.size() + 1 + secret.size() + 1);
    message.append("LOGIN ").append(name).append(" ");
    AppendSecret(message, secret);
    AppendSecret(message, std::string_view("\0", 1));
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
