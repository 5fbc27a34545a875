// The two messages that carry the password: the HTTP HEAD request that carries one command
// through the proxy (and the answer taken back out of the proxy's response), and the LOGIN of
// a direct connection.
#pragma once

#include <string>

// What the envelope names: the server (not the proxy) and the login, and the command.
struct CEnvelopeFields {
    CEnvelopeFields() = default;
    // The password's copy is overwritten when the fields go.
    ~CEnvelopeFields();
    CEnvelopeFields(const CEnvelopeFields&) = default;
    CEnvelopeFields& operator=(const CEnvelopeFields&) = default;

    std::string m_strServer;
    int m_iServerPort = 0;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strCommand;
};

// Builds the envelope (without its NUL) into `envelope`. Anything but kOk leaves it empty:
// kBadServer when the server is no host name or IP address (IsHostName), since the proxy
// would take a "/", "?" or "@" in it for a path or a login and connect elsewhere; kLineBreak
// when another field holds a CR or LF, which would end its header line early and start one
// of the sender's choosing. The fields are taken up to any NUL, as the C strings they stand
// for. The envelope holds the password: it is built without copies of it, with room for the
// NUL the sender appends, and `envelope`'s old bytes are overwritten first.
enum class EEnvelope { kOk, kBadServer, kLineBreak };
EEnvelope BuildProxyEnvelope(const CEnvelopeFields& fields, std::string& envelope);

// "LOGIN <user> <password>" and its NUL into `message` (its old bytes overwritten first), each
// field up to any NUL, built without a copy of the password left behind.
void BuildLoginMessage(const std::string& user, const std::string& password, std::string& message);

// The answer a proxy response carries: the value of its "Kavex Answer:" header up to the
// line's CR LF; empty when the label or the line end is missing.
std::string UnwrapProxyAnswer(const std::string& response);

// A text as the C string it would be: everything from the first NUL on is dropped, so no
// message carries a NUL before its end.
std::string CutAtNul(std::string text);
