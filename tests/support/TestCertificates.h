// Certificates for the TLS tests, made with the openssl command line in a folder of the
// test's: self-signed ones, a test CA and certificates it signs. Small EC keys, so each
// takes milliseconds.
#pragma once

#include <string>

struct CTestCertificate {
    std::string m_strCert;  // PEM file
    std::string m_strKey;   // PEM file
    // SHA-256 of the certificate's DER as openssl prints it, colons removed: 64 hex digits.
    std::string m_strSha256;
};

namespace TestCertificates {

// A certificate signed by itself, for the common name `cn` and the subjectAltName entries
// `altNames` ("IP:127.0.0.1,DNS:localhost"), as <dir>/<stem>.pem and <stem>.key.
bool SelfSigned(const std::string& dir, const std::string& stem, const std::string& cn,
                const std::string& altNames, CTestCertificate& out, std::string& error);
// A certificate authority of the test's own.
bool Authority(const std::string& dir, const std::string& stem, CTestCertificate& out,
               std::string& error);
// A certificate that `authority` signs.
bool SignedBy(const CTestCertificate& authority, const std::string& dir, const std::string& stem,
              const std::string& cn, const std::string& altNames, CTestCertificate& out,
              std::string& error);

}  // namespace TestCertificates
