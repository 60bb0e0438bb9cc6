#include "KeychainKeyStore.h"

#include "DXCCLogging.h"

#include <qt6keychain/keychain.h>

namespace quorvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Sets up a job of the store: no plaintext fallback, deleted after it finished, and its
// completion dropped when the store is gone first.
template <class Job, class OnFinished>
void run(KeychainKeyStore *store, const QString &service, const QString &account, OnFinished onFinished,
         const std::function<void(Job &)> &prepare = {})
{
    auto *job = new Job(service, store);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    if (prepare)
        prepare(*job);
    QObject::connect(job, &QKeychain::Job::finished, store,
                     [job, onFinished = std::move(onFinished)](QKeychain::Job *) { onFinished(*job); });
    job->start();
}

KeyStoreError errorOf(const QKeychain::Job &job)
{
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
    run<QKeychain::WritePasswordJob>(
        this, m_service, account,
        [done = std::move(done)](const QKeychain::WritePasswordJob &job) {
            if (job.error() == QKeychain::NoError) {
                done(std::nullopt);
                return;
            }
            qCWarning(lcDxcc) << "Keychain: saving the Wavelog key failed:" << job.error() << job.errorString();
            done(errorOf(job));
        },
        std::function<void(QKeychain::WritePasswordJob &)>(
            [key](QKeychain::WritePasswordJob &job) { job.setTextData(key); }));
}

void KeychainKeyStore::readKey(const QString &account, Found found)
{
    const auto finished = [found = std::move(found)](const QKeychain::ReadPasswordJob &job) {
        if (job.error() != QKeychain::NoError) {
            if (job.error() != QKeychain::EntryNotFound)
                qCWarning(lcDxcc) << "Keychain: reading the Wavelog key failed:" << job.error() << job.errorString();
            found(std::nullopt);
            return;
        }
        const QByteArray data = job.binaryData();
        if (!QByteArrayView(data).isValidUtf8()) {
            qCWarning(lcDxcc) << "Keychain: the stored Wavelog key is not UTF-8 text";
            found(std::nullopt);
            return;
        }
        found(QString::fromUtf8(data));
    };
    run<QKeychain::ReadPasswordJob>(this, m_service, account, finished);
}

void KeychainKeyStore::deleteKey(const QString &account, Done done)
{
    const auto finished = [done = std::move(done)](const QKeychain::DeletePasswordJob &job) {
        if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound) {
            done(std::nullopt);
            return;
        }
        qCWarning(lcDxcc) << "Keychain: deleting a Wavelog key failed:" << job.error() << job.errorString();
        done(errorOf(job));
    };
    run<QKeychain::DeletePasswordJob>(this, m_service, account, finished);
}

} // namespace quorvel
