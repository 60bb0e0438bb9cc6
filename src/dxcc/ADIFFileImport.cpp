/*
 * Reads an ADIF file and collects its contents, either directly through read() or on a worker
 * thread through start(). The worker fills a shared result, and the finished signal brings it back
 * to this object's thread, where done receives it.
 */
#include "ADIFFileImport.h"

#include "DXCCLogging.h"
#include "common/ThreadPriority.h"

#include <QFile>

#include <memory>

namespace quorvel {

ADIFFileImport::ADIFFileImport(QObject *parent) : QObject(parent) {}

ADIFFileImport::~ADIFFileImport()
{
    // A QThread must not be destroyed while running, and this one is a child of this object. The
    // object is gone before finished could be delivered, so done is not called.
    if (m_thread)
        m_thread->wait();
}

std::optional<ADIFImport> ADIFFileImport::read(const QString &path, const QSet<qint64> &entityIDs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(lcDxcc) << "ADIF file unreadable:" << path << file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || !QByteArrayView(bytes).isValidUtf8()) {
        qCInfo(lcDxcc) << "ADIF file unreadable or not UTF-8:" << path;
        return std::nullopt;
    }
    auto collected = collectADIF(bytes, entityIDs);
    if (!collected) {
        qCInfo(lcDxcc) << "ADIF file malformed:" << path;
        return std::nullopt;
    }
    return std::move(*collected);
}

bool ADIFFileImport::start(const QString &path, QSet<qint64> entityIDs, Done done)
{
    if (m_thread)
        return false;
    // Shared by the worker and the finished handler, so it outlives whichever lets go first.
    auto result = std::make_shared<std::optional<ADIFImport>>();
    QThread *thread = QThread::create([path, entityIDs = std::move(entityIDs), result] {
        lowerCurrentThreadPriority();
        *result = read(path, entityIDs);
    });
    thread->setParent(this);
    m_thread = thread;
    // finished is delivered on this object's (the main) thread once the read is over.
    connect(thread, &QThread::finished, this, [this, thread, result, done = std::move(done)] {
        thread->deleteLater();
        // Cleared before done runs, so done may itself start the next file.
        m_thread = nullptr;
        done(std::move(*result));
    });
    thread->start();
    return true;
}

} // namespace quorvel
