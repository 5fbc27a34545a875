// The texts of the TLS connection: the question about a certificate that does not check out
// (or that differs from the one trusted before), and the failures of a TLS attempt. Built
// from the facts alone, so tests read them without a connection.
#pragma once

#include <string>

#include "net/Socket.h"

namespace TlsText {

// The fingerprint as the user compares it with `openssl x509 -fingerprint -sha256`: pairs of
// upper-case hex digits joined by colons, sixteen pairs a line.
std::string Fingerprint(const std::string& sha256);

// The box about the certificate the server at host:port showed. `trusted` is the fingerprint
// trusted before for this server and port (empty when none): then the box warns that the
// certificate has changed.
std::string QuestionTitle(bool changed);
std::string QuestionText(const std::string& host, int port, const CPeerCertificate& certificate,
                         const std::string& trusted);

// A TLS attempt on host:port failed with one of the kErrorTls codes; `reason` is the TLS
// library's text (kErrorTlsFailed).
std::string FailureText(const std::string& host, int port, int error, const std::string& reason);

// A plain connection met a server that answers in TLS.
std::string TlsServerText(const std::string& host, int port);
// The server closed the connection without a byte in answer to the login.
std::string LoginUnansweredText(bool tls);

}  // namespace TlsText
