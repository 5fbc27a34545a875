// Where the login password is kept between runs, so that data.ini never holds it in clear.
#pragma once

#include <functional>
#include <string>

#include "model/Text.h"

class CData;

// The service every password of the client is kept under in the desktop's keyring.
inline constexpr const char* kPasswordService = "kavex-client";

// The entry a password is kept under: the server it logs in to and the user. Start folders
// that name the same server, port and user share one password; any difference keeps them
// apart.
struct CPasswordKey {
    std::string m_strUser;
    std::string m_strServer;
    int m_iPort = 0;

    // "<user>@<server>:<port>" (Windows-1252, like every text). A '%' or '@' in the server
    // is written as %25 or %40, so the last '@' always ends the user name and no two keys
    // share an account text.
    std::string Account() const;
    static CPasswordKey Of(const CData& data);

    bool operator==(const CPasswordKey&) const = default;
};

// A place for the saved passwords. data.ini always carries an empty password field.
//
// A real store (the desktop's keyring) may answer late, or never while a keyring waits to
// be unlocked, so nothing here blocks: both calls answer through `done` once, at once or
// later, on the thread that asked. An implementation must not call `done` after its own
// destruction; callers that may go first guard their callbacks themselves.
class IPasswordStore {
public:
    using StoreDone = std::function<void(bool ok, const CText& error)>;
    using LoadDone = std::function<void(bool found, const std::string& password)>;

    virtual ~IPasswordStore();

    // Keeps `password` under `key` (an empty one removes what was kept there). done(true,
    // {}) once it is kept; done(false, why) when there is no store or it refused. `error`
    // is a text for the user (model/Text.h) and never holds the password.
    virtual void StorePassword(const CPasswordKey& key, const std::string& password,
                               StoreDone done) = 0;
    // done(true, password) with what is kept under `key`; done(false, "") when nothing is,
    // or no store can be reached.
    virtual void LoadPassword(const CPasswordKey& key, LoadDone done) = 0;
};

// Keeps nothing and says so: for tools and measurements that have no keyring.
class CNoPasswordStore : public IPasswordStore {
public:
    void StorePassword(const CPasswordKey& key, const std::string& password,
                       StoreDone done) override;
    void LoadPassword(const CPasswordKey& key, LoadDone done) override;
};
