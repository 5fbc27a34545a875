// The password's way between the record and the store.
#include "app/PasswordKeeper.h"

#include <QPointer>

#include "model/Data.h"
#include "model/Wipe.h"

CPasswordKeeper::CPasswordKeeper(IPasswordStore& store, CData& data, QObject* parent)
    : QObject(parent), m_store(store), m_data(data) {}

CPasswordKeeper::~CPasswordKeeper() {
    WipeString(m_handed.m_strPassword);
}

void CPasswordKeeper::SetHanded(bool known, const CPasswordKey& key, const std::string& password) {
    m_handed.m_bKnown = known;
    m_handed.m_key = key;
    ReplaceSecret(m_handed.m_strPassword, password);
}

void CPasswordKeeper::SettingsLoaded(bool passwordInFile) {
    if (passwordInFile) {
        // An old data.ini held it in clear: it moves to the store now and leaves the file
        // with the next save (which writes field 2 empty whatever the store answers).
        EndRead();
        m_bFileUnstored = true;
        StoreIfChanged();
        return;
    }
    StartRead(CPasswordKey::Of(m_data));
}

void CPasswordKeeper::StartRead(const CPasswordKey& key) {
    m_read.m_bActive = true;
    m_read.m_key = key;
    const unsigned number = ++m_read.m_uNumber;
    QPointer<CPasswordKeeper> self(this);
    // The store may answer at once, from inside this call, or much later.
    m_store.LoadPassword(key, [self, number](bool found, const std::string& password) {
        if (self == nullptr || !self->m_read.m_bActive || self->m_read.m_uNumber != number) {
            return;
        }
        // No read starts while the record holds a password, and the user's own entry ends
        // the read: the record's password is still the empty one here.
        if (found) {
            ReplaceSecret(self->m_data.m_strPassword, password);
        }
        self->SetHanded(true, self->m_read.m_key, found ? password : std::string());
        self->EndRead();
    });
}

void CPasswordKeeper::EndRead() {
    if (!m_read.m_bActive) {
        return;
    }
    m_read.m_bActive = false;
    emit PasswordReady();
}

void CPasswordKeeper::StoreIfChanged() {
    if (!Ready()) {
        return;
    }
    const CPasswordKey key = CPasswordKey::Of(m_data);
    const std::string& password = m_data.m_strPassword;
    if (m_handed.m_bKnown && m_handed.m_key == key && m_handed.m_strPassword == password) {
        return;
    }
    SetHanded(true, key, password);
    const bool removing = password.empty();
    const bool fromFile = m_bFileUnstored && !removing;
    QPointer<CPasswordKeeper> self(this);
    m_store.StorePassword(key, password, [self, removing, fromFile](bool ok, const CText& error) {
        if (self == nullptr) {
            return;
        }
        if (ok && fromFile && self->m_bFileUnstored) {
            self->m_bFileUnstored = false;
            emit self->FilePasswordStored();
        }
        if (ok || self->m_bFailureTold) {
            return;
        }
        self->m_bFailureTold = true;
        emit self->StoreFailed(error, removing);
    });
}

void CPasswordKeeper::PasswordSetByUser() {
    // The user's password takes the place of the file's, which the store never gets now.
    m_bFileUnstored = false;
    EndRead();
}

void CPasswordKeeper::ServerChanged(const CPasswordKey& before) {
    const CPasswordKey key = CPasswordKey::Of(m_data);
    if (key == before) {
        return;  // a read under way goes on for the same key
    }
    if (m_data.m_strPassword.empty()) {
        StartRead(key);
    } else {
        EndRead();
    }
}
