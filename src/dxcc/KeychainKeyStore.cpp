/*
 * Saves, reads and deletes keys in the system keychain through asynchronous QtKeychain jobs. Each
 * operation creates its own job, connects a handler to its finished signal and starts it, so the
 * result arrives through the callback and not as a return value. Saving and deleting report an
 * empty optional on success and an error otherwise; reading reports the key or nothing.
 */
#include "KeychainKeyStore.h"

#include "DXCCLogging.h"

#include <qt6keychain/keychain.h>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// A job of the store for one account: deleted after it finished, and gone with the store.
template <class Job>
Job *newJob(KeychainKeyStore *store, const QString &service, const QString &account)
{
    auto *job = new Job(service, store);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // without a keychain: fail, never a plaintext file
    job->setKey(account);
    return job;
}

KeyStoreError errorOf(const QKeychain::Job &job)
{
    // The code and text are copied out because the job deletes itself after finishing, while the
    // caller may keep the error longer.
    return {int(job.error()), job.errorString()};
}

} // namespace

KeychainKeyStore::KeychainKeyStore(QString service, QObject *parent) : QObject(parent), m_service(std::move(service))
{
}

QString KeychainKeyStore::wavelogService()
{
    return u"org.quorvel.Quorvel.mac.wavelog"_s;
}

void KeychainKeyStore::saveKey(const QString &account, const QString &key, Done done)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(this, m_service, account);
    job->setTextData(key);
    // Connected with the store as context: a store that is gone completes nothing.
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        if (job->error() == QKeychain::NoError) {
            done(std::nullopt);
            return;
        }
        qCWarning(lcDxcc) << "Keychain: saving the Wavelog key failed:" << job->error() << job->errorString();
        done(errorOf(*job));
    });
    // Started only after the handler is connected, so the finished signal cannot be missed.
    job->start();
}

void KeychainKeyStore::readKey(const QString &account, Found found)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(this, m_service, account);
    connect(job, &QKeychain::Job::finished, this, [job, found = std::move(found)] {
        if (job->error() != QKeychain::NoError) {
            // An account without a stored key is an ordinary answer and is not logged. The
            // callback gets nothing in this case and after a real failure alike; only the log
            // tells them apart.
            if (job->error() != QKeychain::EntryNotFound)
                qCWarning(lcDxcc) << "Keychain: reading the Wavelog key failed:" << job->error() << job->errorString();
            found(std::nullopt);
            return;
        }
        // Taken as raw bytes so that they can be checked first: fromUtf8 would silently put
        // replacement characters in place of invalid ones and hand out a changed key.
        const QByteArray data = job->binaryData();
        if (!QByteArrayView(data).isValidUtf8()) {
            qCWarning(lcDxcc) << "Keychain: the stored Wavelog key is not UTF-8 text";
            found(std::nullopt);
            return;
        }
        found(QString::fromUtf8(data));
    });
    job->start();
}

void KeychainKeyStore::deleteKey(const QString &account, Done done)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(this, m_service, account);
    connect(job, &QKeychain::Job::finished, this, [job, done = std::move(done)] {
        // A missing entry counts as success, since the key is gone either way; deleting the same
        // account twice is therefore no error.
        if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound) {
            done(std::nullopt);
            return;
        }
        qCWarning(lcDxcc) << "Keychain: deleting a Wavelog key failed:" << job->error() << job->errorString();
        done(errorOf(*job));
    });
    job->start();
}

} // namespace quorvel
