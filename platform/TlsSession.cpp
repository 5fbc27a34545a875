// The TLS client session on OpenSSL memory BIOs.
#include "platform/TlsSession.h"

#include "platform/Win1252.h"

#include <QHostAddress>
#include <QString>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The library's reason for the last error on this thread, e.g. "sslv3 alert handshake failure".
std::string LastErrorText() {
    const unsigned long error = ERR_peek_last_error();
    if (error == 0) return {};
    const char* reason = ERR_reason_error_string(error);
    if (reason != nullptr) return reason;
    char buffer[256];
    ERR_error_string_n(error, buffer, sizeof buffer);
    return buffer;
}

int VerifyCallback(int ok, X509_STORE_CTX* store) {
    if (!ok) {
        auto* ssl = static_cast<SSL*>(
            X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        auto* session = ssl != nullptr ? static_cast<CTlsSession*>(SSL_get_app_data(ssl)) : nullptr;
        if (session != nullptr) session->NoteProblem(X509_STORE_CTX_get_error(store));
    }
    // Go on whatever was found: the handshake ends, and the user decides on what it found
    // before anything is sent.
    return 1;
}

// UTF-8 from the library as the program's text; a character Windows-1252 lacks is written as
// its %XX bytes, never replaced unseen.
std::string ProgramText(const std::string& utf8) {
    return Win1252::FromQStringPercentEncoded(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string NameText(const X509_NAME* name) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (bio == nullptr) return {};
    // RFC 2253 escapes control characters and separators, so a name stays one line.
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data != nullptr ? data : "", size > 0 ? static_cast<std::size_t>(size) : 0);
    BIO_free(bio);
    return ProgramText(text);
}

std::string TimeText(const ASN1_TIME* time) {
    std::tm tm{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &tm) != 1) return "?";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d UTC", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min);
    return buffer;
}

ECertificateProblem ProblemOf(int verifyError) {
    switch (verifyError) {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return ECertificateProblem::SelfSigned;
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return ECertificateProblem::UnknownIssuer;
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return ECertificateProblem::Expired;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return ECertificateProblem::NotYetValid;
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return ECertificateProblem::NameMismatch;
        default:
            return ECertificateProblem::Other;
    }
}

SSL_CTX* NewContext() {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    // The system's store (Debian: /etc/ssl/certs, from ca-certificates); SSL_CERT_FILE and
    // SSL_CERT_DIR point elsewhere.
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, VerifyCallback);
    return context;
}

// One context for every session, with a reference for the caller: reading the system's store
// costs OpenSSL 3 about a tenth of a second, which a connect should not pay each time. A
// changed SSL_CERT_FILE or SSL_CERT_DIR reads it anew. The last one is left to the end of the
// process (OpenSSL's own cleanup may run before our statics would free it).
SSL_CTX* SharedContext() {
    static SSL_CTX* shared = nullptr;
    static std::string sharedStore;
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* dir = std::getenv(X509_get_default_cert_dir_env());
    const std::string store =
        std::string(file != nullptr ? file : "") + '\n' + (dir != nullptr ? dir : "");
    if (shared == nullptr || store != sharedStore) {
        SSL_CTX* fresh = NewContext();
        if (fresh == nullptr) return nullptr;
        if (shared != nullptr) SSL_CTX_free(shared);
        shared = fresh;
        sharedStore = store;
    }
    SSL_CTX_up_ref(shared);
    return shared;
}

}  // namespace

CTlsSession::CTlsSession() = default;

CTlsSession::~CTlsSession() {
    if (m_pSsl != nullptr) SSL_free(m_pSsl);
    if (m_pContext != nullptr) SSL_CTX_free(m_pContext);
}

bool CTlsSession::Start(const std::string& name) {
    m_strName = name;
    ERR_clear_error();
    m_pContext = SharedContext();
    if (m_pContext == nullptr) {
        Fail(kErrorTlsFailed, LastErrorText());
        return false;
    }

    m_pSsl = SSL_new(m_pContext);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (m_pSsl == nullptr || in == nullptr || out == nullptr) {
        BIO_free(in);
        BIO_free(out);
        Fail(kErrorTlsFailed, LastErrorText());
        return false;
    }
    // An empty input buffer means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(in, -1);
    SSL_set_bio(m_pSsl, in, out);
    SSL_set_app_data(m_pSsl, this);
    SSL_set_connect_state(m_pSsl);

    const QHostAddress address(
        QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    if (!address.isNull()) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_pSsl), name.c_str());
    } else {
        SSL_set_hostflags(m_pSsl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        SSL_set1_host(m_pSsl, name.c_str());
        SSL_set_tlsext_host_name(m_pSsl, name.c_str());
    }
    return true;
}

void CTlsSession::Feed(const char* data, std::size_t size) {
    if (size == 0 || m_pSsl == nullptr) return;
    if (!m_bSeenFirstByte) {
        m_bSeenFirstByte = true;
        // Every TLS record starts with its content type, 20 to 23; a plain server's text does
        // not. Told apart here, the user hears that the server speaks no TLS.
        const auto first = static_cast<unsigned char>(data[0]);
        if (first < 0x14 || first > 0x17) {
            Fail(kErrorTlsNotTls, "no TLS");
            return;
        }
    }
    BIO_write(SSL_get_rbio(m_pSsl), data, static_cast<int>(size));
}

CTlsSession::EState CTlsSession::Handshake() {
    if (m_eState != EState::Handshaking) return m_eState;
    ERR_clear_error();
    const int result = SSL_do_handshake(m_pSsl);
    if (result == 1) {
        m_eState = EState::Open;
        return m_eState;
    }
    switch (SSL_get_error(m_pSsl, result)) {
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            break;
        case SSL_ERROR_ZERO_RETURN:
            Fail(kErrorTlsClosed, LastErrorText());
            break;
        default:
            Fail(kErrorTlsFailed, LastErrorText());
            break;
    }
    return m_eState;
}

bool CTlsSession::ReadPlain(std::string& out) {
    if (m_eState != EState::Open) return false;
    char buffer[16 * 1024];
    for (;;) {
        ERR_clear_error();
        const int got = SSL_read(m_pSsl, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        switch (SSL_get_error(m_pSsl, got)) {
            case SSL_ERROR_WANT_READ:
            case SSL_ERROR_WANT_WRITE:
                return true;
            case SSL_ERROR_ZERO_RETURN:
                m_eState = EState::Closed;
                return false;
            default:
                Fail(kErrorTlsFailed, LastErrorText());
                return false;
        }
    }
}

bool CTlsSession::WritePlain(const std::string& bytes) {
    if (m_eState != EState::Open) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ERR_clear_error();
        const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        const int sent = SSL_write(m_pSsl, bytes.data() + done, chunk);
        if (sent <= 0) {
            Fail(kErrorTlsFailed, LastErrorText());
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

void CTlsSession::TakeOutgoing(std::string& out) {
    if (m_pSsl == nullptr) return;
    BIO* bio = SSL_get_wbio(m_pSsl);
    char buffer[16 * 1024];
    while (BIO_ctrl_pending(bio) > 0) {
        const int got = BIO_read(bio, buffer, sizeof buffer);
        if (got <= 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

void CTlsSession::Shutdown() {
    if (m_pSsl == nullptr || m_eState != EState::Open) return;
    ERR_clear_error();
    SSL_shutdown(m_pSsl);
    m_eState = EState::Closed;
}

void CTlsSession::NoteProblem(int verifyError) {
    const ECertificateProblem problem = ProblemOf(verifyError);
    std::vector<ECertificateProblem>& problems = m_problems.m_vProblems;
    if (std::find(problems.begin(), problems.end(), problem) != problems.end()) return;
    problems.push_back(problem);
    if (problem == ECertificateProblem::Other)
        m_problems.m_strOtherProblem = X509_verify_cert_error_string(verifyError);
}

CPeerCertificate CTlsSession::PeerCertificate() const {
    CPeerCertificate certificate;
    certificate.m_vProblems = m_problems.m_vProblems;
    certificate.m_strOtherProblem = m_problems.m_strOtherProblem;
    X509* x509 = m_pSsl != nullptr ? SSL_get1_peer_certificate(m_pSsl) : nullptr;
    if (x509 == nullptr) {
        // Without a certificate nothing vouches for the server.
        if (certificate.m_vProblems.empty()) {
            certificate.m_vProblems.push_back(ECertificateProblem::Other);
            certificate.m_strOtherProblem = "no certificate";
        }
        return certificate;
    }
    certificate.m_strSubject = NameText(X509_get_subject_name(x509));
    certificate.m_strIssuer = NameText(X509_get_issuer_name(x509));
    certificate.m_strValidFrom = TimeText(X509_get0_notBefore(x509));
    certificate.m_strValidUntil = TimeText(X509_get0_notAfter(x509));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The whole certificate, its DER bytes: any change to it changes the fingerprint.
    if (X509_digest(x509, EVP_sha256(), digest, &length) == 1) {
        static const char kHex[] = "0123456789ABCDEF";
        for (unsigned int i = 0; i < length; ++i) {
            certificate.m_strSha256 += kHex[digest[i] >> 4];
            certificate.m_strSha256 += kHex[digest[i] & 15];
        }
    }
    X509_free(x509);
    return certificate;
}

void CTlsSession::Fail(int code, std::string text) {
    m_eState = EState::Failed;
    m_iFailureCode = code;
    m_strFailureText = std::move(text);
}
