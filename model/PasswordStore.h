// Where the login password is kept between runs, so that data.ini never holds it in clear.
#pragma once

#include <functional>
#include <string>

// A place for the one saved password. data.ini always carries an empty password field:
// the window hands the password to StorePassword when it saves the settings and asks
// LoadPassword for it when data.ini had none.
//
// A real store (the desktop's keyring) may answer late, or never while a keyring waits to
// be unlocked, so nothing here blocks: LoadPassword calls `done` once, at once or later, on
// the thread that asked. An implementation must not call `done` after its own destruction;
// the owner declares the store after the record that `done` writes into, so the store goes
// first.
class IPasswordStore {
public:
    virtual ~IPasswordStore();

    // Keeps `password` for the next run (an empty one removes what was kept).
    virtual void StorePassword(const std::string& password) = 0;
    // Calls done(true, password) with what was kept, or done(false, "") when nothing is.
    virtual void LoadPassword(
        std::function<void(bool found, const std::string& password)> done) = 0;
};

// Keeps nothing: a password not in data.ini is not known at the next start.
class CNoPasswordStore : public IPasswordStore {
public:
    void StorePassword(const std::string& password) override;
    void LoadPassword(std::function<void(bool found, const std::string& password)> done) override;
};
