// The login password between the settings record and the password store (the desktop's
// keyring): read at start, written when it or its key changed, and the one wait that a
// login needs while a read is still under way. Nothing here waits itself.
#pragma once

#include <QObject>
#include <QString>

#include <string>

#include "model/PasswordStore.h"

class CData;

class CPasswordKeeper : public QObject {
    Q_OBJECT

public:
    // `store` outlives the keeper; `data` is the window's record, which the keeper writes the
    // password into when a read answers.
    CPasswordKeeper(IPasswordStore& store, CData& data, QObject* parent = nullptr);
    // The copy of the password the keeper holds is overwritten.
    ~CPasswordKeeper() override;

    // data.ini has been read (or was not there). A password from its field 2 moves into the
    // store; otherwise the store is asked for the password of the record's key.
    void SettingsLoaded(bool passwordInFile);

    // False while a read is under way: the record's password is not yet known, and a login
    // must wait for PasswordReady.
    bool Ready() const { return !m_read.m_bActive; }

    // Hands the record's password to the store when it or its key changed since the store
    // last held or was given it. Nothing while a read is under way: the password is not
    // known yet, and an empty one would remove the saved one.
    void StoreIfChanged();

    // The user gave the password (an edited field in the server dialog, "Passwort Ändern"):
    // it holds, and the answer of a read still under way is dropped.
    void PasswordSetByUser();
    // The server dialog was confirmed with its password field as shown; `before` is the key
    // before. Under a new key a known password moves there (at the next save); an empty one
    // is looked up under the new key, where another start folder may have saved one.
    void ServerChanged(const CPasswordKey& before);

signals:
    // A read has ended (answered, or made moot by the user): the record's password is what
    // it will be, and a login that waited may go on.
    void PasswordReady();
    // The store refused a password or has none: told once per run, with the store's reason.
    // `removing`: it was to remove a saved password.
    void StoreFailed(const CText& reason, bool removing);
    // The password that data.ini held in clear is in the store now: a copy of that file
    // kept aside may lose it.
    void FilePasswordStored();

private:
    void StartRead(const CPasswordKey& key);
    void EndRead();

    // The read under way: for which key, and which one (later answers of dropped reads are
    // told apart by the number).
    struct CRead {
        bool m_bActive = false;
        CPasswordKey m_key;
        unsigned m_uNumber = 0;
    };
    // What the store holds, as far as we know: the last password it was given or gave, and
    // the key. A refused write counts too, so the same refusal is not asked for again at
    // every save (a locked keyring would prompt each time).
    struct CHanded {
        bool m_bKnown = false;
        CPasswordKey m_key;
        std::string m_strPassword;
    };
    // m_handed becomes `handed`; the password it held is overwritten.
    void SetHanded(bool known, const CPasswordKey& key, const std::string& password);

    IPasswordStore& m_store;
    CData& m_data;
    CRead m_read;
    CHanded m_handed;
    bool m_bFailureTold = false;
    // The record's password is the one data.ini held in clear, and the store has not yet
    // taken it.
    bool m_bFileUnstored = false;
};
