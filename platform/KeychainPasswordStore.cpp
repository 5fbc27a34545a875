// QtKeychain jobs behind the password store. The password is kept as text, so that the
// keyring's own tools show it as the user typed it.
#include "platform/KeychainPasswordStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

#include <utility>

#include "model/Wipe.h"
#include "platform/Win1252.h"

namespace {

// What went wrong, in the words of the window, with QtKeychain's own message (English, from
// the backend) after it for whoever looks further. Never holds the password: the jobs only
// ever see it as data, and their messages name the backend and the key.
CText Reason(const QKeychain::Job& job) {
    CSource what = KX_TR("Fehler des Schlüsselbunds");
    switch (job.error()) {
        case QKeychain::EntryNotFound:
            what = KX_TR("kein Eintrag im Schlüsselbund");
            break;
        case QKeychain::CouldNotDeleteEntry:
            what = KX_TR("der Eintrag ließ sich nicht löschen");
            break;
        case QKeychain::AccessDeniedByUser:
            what = KX_TR("der Zugriff wurde abgelehnt");
            break;
        case QKeychain::AccessDenied:
            what = KX_TR("der Schlüsselbund verweigert den Zugriff, ist er gesperrt?");
            break;
        case QKeychain::NoBackendAvailable:
            what = KX_TR("kein Schlüsselbund-Dienst erreichbar");
            break;
        case QKeychain::NotImplemented:
            what = KX_TR("der Schlüsselbund kann das nicht");
            break;
        case QKeychain::NoError:
        case QKeychain::OtherError:
            break;
    }
    const QString detail = job.errorString().trimmed();
    if (detail.isEmpty()) return what;
    return KX_TR("%1; Meldung: %2")
        .Arg(what)
        .Arg(CText::Value(Win1252::FromQStringPercentEncoded(detail)));
}

// Overwrites the characters of a text we hold alone (shared, only our copy would go).
void WipeQString(QString& text) {
    if (!text.isEmpty() && !text.isDetached()) {
        text.clear();
        return;
    }
    WipeBytes(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

// Overwrites, when it goes, the buffer that `bytes` shares with the job that read the password:
// the job's copy is that same buffer (implicit sharing), which its own code never wipes.
class CWipeShared {
public:
    explicit CWipeShared(const QByteArray& bytes) : m_bytes(bytes) {}
    ~CWipeShared() {
        // Written through the shared pointer on purpose: detaching would wipe a fresh copy.
        WipeBytes(const_cast<char*>(m_bytes.constData()), static_cast<std::size_t>(m_bytes.size()));
    }
    CWipeShared(const CWipeShared&) = delete;
    CWipeShared& operator=(const CWipeShared&) = delete;

private:
    const QByteArray& m_bytes;
};

template <class Job>
Job* NewJob(const QString& service, const CPasswordKey& key) {
    // No parent: a job in the middle of a D-Bus call must not die with the store; it
    // deletes itself once it has answered.
    auto* job = new Job(service);
    job->setAutoDelete(true);
    // Never a plain-text file in place of a missing keyring.
    job->setInsecureFallback(false);
    job->setKey(Win1252::ToQString(key.Account()));
    return job;
}

// Job::start only posts the start as an event, and Qt does not deliver posted events to an
// event loop that runs nested inside the handler of another posted event (a box or a wait
// opened from a queued call): the job would sit there until that handler returns. Started
// at once instead, it runs on the keyring's own D-Bus replies, which every loop delivers.
void StartNow(QKeychain::Job* job) {
    if (!QMetaObject::invokeMethod(job, "doStart", Qt::DirectConnection)) {
        job->start();
    }
}

}  // namespace

CKeychainPasswordStore::CKeychainPasswordStore(QString service, QObject* parent)
    : QObject(parent), m_strService(std::move(service)) {}

CKeychainPasswordStore::~CKeychainPasswordStore() = default;

void CKeychainPasswordStore::StorePassword(const CPasswordKey& key, const std::string& password,
                                           StoreDone done) {
    QKeychain::Job* job = nullptr;
    if (password.empty()) {
        job = NewJob<QKeychain::DeletePasswordJob>(m_strService, key);
    } else {
        auto* write = NewJob<QKeychain::WritePasswordJob>(m_strService, key);
        QString text = Win1252::ToQString(password);
        write->setTextData(text);
        // The job keeps its own UTF-8 copy (out of our reach, as are the backend's); ours goes.
        WipeQString(text);
        job = write;
    }
    const bool removing = password.empty();
    ++m_iPendingWrites;
    // `this` as the context: once the store is gone, the answer reaches no one.
    connect(job, &QKeychain::Job::finished, this,
            [this, done = std::move(done), removing](QKeychain::Job* finished) {
                --m_iPendingWrites;
                const QKeychain::Error error = finished->error();
                // Removing what was never kept has done its work.
                const bool ok =
                    error == QKeychain::NoError || (removing && error == QKeychain::EntryNotFound);
                if (done) done(ok, ok ? CText() : Reason(*finished));
            });
    StartNow(job);
}

void CKeychainPasswordStore::LoadPassword(const CPasswordKey& key, LoadDone done) {
    auto* job = NewJob<QKeychain::ReadPasswordJob>(m_strService, key);
    connect(job, &QKeychain::Job::finished, this,
            [done = std::move(done)](QKeychain::Job* finished) {
                if (!done) return;
                auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
                // The job's own copy shares its bytes with this one: wiped with it, whatever
                // the answer.
                const QByteArray kept = read->binaryData();
                const CWipeShared wipeKept(kept);
                if (read->error() != QKeychain::NoError) {
                    done(false, std::string());
                    return;
                }
                QString text = read->textData();
                // Set by another program with a character our texts cannot hold: the
                // login could not carry it as it is, so it counts as none.
                Win1252::CEncodeResult bytes = Win1252::FromQString(text);
                WipeQString(text);
                const CWipeOnExit wipeBytes(bytes.bytes);
                if (!bytes.ok) {
                    done(false, std::string());
                    return;
                }
                done(true, bytes.bytes);
            });
    StartNow(job);
}

bool CKeychainPasswordStore::WaitForPendingWrites(int boundMs) {
    QDeadlineTimer deadline(boundMs);
    while (m_iPendingWrites > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return m_iPendingWrites == 0;
}
