// The key of a saved password, and the store that keeps nothing.
#include "model/PasswordStore.h"

#include "model/Data.h"

// Builds the account text that names a password's entry, and answers both store calls with a
// failure before they return.
IPasswordStore::~IPasswordStore() = default;

std::string CPasswordKey::Account() const {
    std::string account = m_strUser;
    account += '@';
    for (const char c : m_strServer) {
        if (c == '%') {
            // Escaping '%' too keeps the server "a%40" (written "a%2540") apart from "a@" (written
            // "a%40").
            account += "%25";
        } else if (c == '@') {
            account += "%40";
        } else {
            account += c;
        }
    }
    account += ':';
    account += std::to_string(m_iPort);
    return account;
}

CPasswordKey CPasswordKey::Of(const CData& data) {
    return CPasswordKey{data.m_strUser, data.m_strServer, data.m_iServerPort};
}

void CNoPasswordStore::StorePassword(const CPasswordKey& /*key*/, const std::string& /*password*/,
                                     StoreDone done) {
    // Calling an empty std::function would throw.
    if (done) done(false, KX_TR("kein Passwortspeicher"));
}

void CNoPasswordStore::LoadPassword(const CPasswordKey& /*key*/, LoadDone done) {
    if (done) done(false, std::string());
}
