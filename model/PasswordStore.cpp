// The password store that keeps nothing, until the desktop's keyring is wired in.
#include "model/PasswordStore.h"

IPasswordStore::~IPasswordStore() = default;

void CNoPasswordStore::StorePassword(const std::string& /*password*/) {}

void CNoPasswordStore::LoadPassword(
    std::function<void(bool found, const std::string& password)> done) {
    if (done) done(false, std::string());
}
