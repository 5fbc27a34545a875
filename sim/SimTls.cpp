// kavex-sim's TLS on OpenSSL.
#include "sim/SimTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <cstring>

namespace {

// Lets a poll loop drive OpenSSL without blocking. Load builds one server context, NewSession
// makes a session from it for each descriptor, and Accept, Read and Write each try one SSL call
// and turn its result into an EStep. Load must have succeeded before NewSession, as a failed Load
// leaves no context. Those three steps clear errno and OpenSSL's error queue first: both belong to
// the thread, not the session, so leftovers from one connection would be read as the failure of
// another.
std::string LastError() {
    const unsigned long error = ERR_peek_last_error();
    if (error == 0) return "unknown error";
    const char* reason = ERR_reason_error_string(error);
    if (reason != nullptr) return reason;
    char buffer[256];
    ERR_error_string_n(error, buffer, sizeof buffer);
    return buffer;
}

// Must directly follow the SSL call that gave the result, since SSL_get_error also looks at the
// error queue. The wanted direction can differ from the call: a read may have to write first.
CSimTls::EStep StepOf(ssl_st* ssl, int result) {
    switch (SSL_get_error(ssl, result)) {
        case SSL_ERROR_WANT_READ:
            return CSimTls::EStep::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return CSimTls::EStep::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return CSimTls::EStep::Eof;
        case SSL_ERROR_SYSCALL:
            // The peer went away without close_notify: an end of stream all the same.
            return errno == 0 || errno == ECONNRESET || errno == EPIPE ? CSimTls::EStep::Eof
                                                                       : CSimTls::EStep::Failed;
        default:
            return CSimTls::EStep::Failed;
    }
}

}  // namespace

CSimTls::~CSimTls() {
    if (m_pContext != nullptr) SSL_CTX_free(m_pContext);
}

bool CSimTls::Load(const std::string& certFile, const std::string& keyFile, std::string& error) {
    ERR_clear_error();
    m_pContext = SSL_CTX_new(TLS_server_method());
    if (m_pContext == nullptr) {
        error = "cannot set up TLS: " + LastError();
        return false;
    }
    SSL_CTX_set_min_proto_version(m_pContext, TLS1_2_VERSION);
    // Partial writes let SSL_write report fewer bytes than asked once a record is out. The moving
    // buffer allows a retry after WantWrite from another address, provided the bytes are the same;
    // otherwise OpenSSL rejects the retry.
    SSL_CTX_set_mode(m_pContext,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    if (SSL_CTX_use_certificate_chain_file(m_pContext, certFile.c_str()) != 1) {
        error = "cannot load the TLS certificate " + certFile + ": " + LastError();
    } else if (SSL_CTX_use_PrivateKey_file(m_pContext, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "cannot load the TLS key " + keyFile + ": " + LastError();
    } else if (SSL_CTX_check_private_key(m_pContext) != 1) {
        error = "the TLS key " + keyFile + " does not belong to the certificate " + certFile;
    } else {
        return true;
    }
    // Back to null, so On() stays false and the destructor does not free the context twice.
    SSL_CTX_free(m_pContext);
    m_pContext = nullptr;
    return false;
}

ssl_st* CSimTls::NewSession(int fd) const {
    SSL* ssl = SSL_new(m_pContext);
    if (ssl == nullptr) return nullptr;
    // The session does not own the descriptor: freeing the session leaves it open.
    SSL_set_fd(ssl, fd);
    SSL_set_accept_state(ssl);
    return ssl;
}

CSimTls::EStep CSimTls::Accept(ssl_st* ssl, std::string& reason) {
    ERR_clear_error();
    errno = 0;
    const int result = SSL_accept(ssl);
    if (result == 1) return EStep::Done;
    const EStep step = StepOf(ssl, result);
    // The reason is written for these two outcomes only; a handshake still waiting leaves it
    // untouched.
    if (step == EStep::Failed || step == EStep::Eof)
        reason = step == EStep::Eof ? std::string("the client closed the connection") : LastError();
    return step;
}

CSimTls::EStep CSimTls::Read(ssl_st* ssl, char* buffer, int size, int& moved) {
    ERR_clear_error();
    errno = 0;
    const int result = SSL_read(ssl, buffer, size);
    if (result > 0) {
        moved = result;
        return EStep::Done;
    }
    return StepOf(ssl, result);
}

CSimTls::EStep CSimTls::Write(ssl_st* ssl, const char* data, int size, int& moved) {
    ERR_clear_error();
    errno = 0;
    const int result = SSL_write(ssl, data, size);
    if (result > 0) {
        moved = result;
        return EStep::Done;
    }
    return StepOf(ssl, result);
}

bool CSimTls::Pending(ssl_st* ssl) {
    // For example, a 16384-byte record read into a 4096-byte buffer leaves 12288 bytes here.
    return SSL_pending(ssl) > 0;
}

std::string CSimTls::Describe(ssl_st* ssl) {
    const char* cipher = SSL_get_cipher_name(ssl);
    return std::string(SSL_get_version(ssl)) + " " + (cipher != nullptr ? cipher : "?");
}

void CSimTls::Shutdown(ssl_st* ssl) {
    ERR_clear_error();
    // Before the handshake is finished SSL_shutdown would only fail. It is called once, so the
    // peer's own close_notify is not awaited.
    if (SSL_is_init_finished(ssl)) SSL_shutdown(ssl);
}

void CSimTls::Free(ssl_st* ssl) {
    if (ssl != nullptr) SSL_free(ssl);
}
