// The saved passwords in the desktop's keyring (the Secret Service of GNOME Keyring or
// KeePassXC, or KWallet), reached through QtKeychain. Nothing here waits: a locked keyring
// shows its own unlock prompt while the window goes on working.
#pragma once

#include <QObject>
#include <QString>

#include "model/PasswordStore.h"

class CKeychainPasswordStore : public QObject, public IPasswordStore {
    Q_OBJECT

public:
    // Entries go under `service` with the key's account text (CPasswordKey::Account).
    explicit CKeychainPasswordStore(QString service = QString::fromLatin1(kPasswordService),
                                    QObject* parent = nullptr);
    // Jobs still under way finish on their own; their answers are dropped.
    ~CKeychainPasswordStore() override;

    void StorePassword(const CPasswordKey& key, const std::string& password,
                       StoreDone done) override;
    void LoadPassword(const CPasswordKey& key, LoadDone done) override;

    // Writes and removals started and not yet answered.
    int PendingWrites() const { return m_iPendingWrites; }
    // For the end of the program, once the window is gone: runs the event loop until every
    // write has answered or `boundMs` passed. False when some are still under way. Reads
    // are not waited for: one that waits for an unlock nobody gives would hold the end.
    bool WaitForPendingWrites(int boundMs);

private:
    QString m_strService;
    int m_iPendingWrites = 0;
};
