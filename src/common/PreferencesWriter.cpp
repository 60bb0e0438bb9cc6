/*
 * Writes preferences in the background through one waiting slot. hand() fills or overwrites the
 * slot, run() empties it on the writer thread and writes with the mutex released, and settle()
 * waits until no write is under way. If 6 and 7 are handed over while 5 is being written, 7
 * replaces 6 and is written next.
 */
#include "PreferencesWriter.h"

#include "AtomicFile.h"
#include "PreferencesDocument.h"

#include <algorithm>

namespace quorvel {

// m_thread is declared last in the class, so everything run() touches is already constructed when
// the thread starts.
PreferencesWriter::PreferencesWriter(QString file, std::function<void(quint64, const QString &)> report)
    : m_file(std::move(file)), m_report(std::move(report)), m_thread([this] { run(); })
{
}

PreferencesWriter::~PreferencesWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString PreferencesWriter::write(const QString &path, const QVariantMap &values)
{
    return writeFileAtomically(path, encodePreferences(values));
}

void PreferencesWriter::hand(QVariantMap snapshot, quint64 generation)
{
    bool wasEmpty = false;
    {
        const std::lock_guard lock(m_mutex);
        wasEmpty = !m_pending;
        m_pending = std::move(snapshot);
        m_pendingGeneration = generation;
    }
    // A full slot needs no second wake-up: the writer has been notified of it or will find it
    // before it waits again.
    if (wasEmpty)
        m_wake.notify_one();
}

quint64 PreferencesWriter::settle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy; });
    m_pending.reset();
    return m_writtenGeneration;
}

void PreferencesWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_stop; });
        if (m_stop)
            return; // the owner's flush writes what is left
        QVariantMap snapshot = std::move(*m_pending);
        m_pending.reset();
        const quint64 generation = m_pendingGeneration;
        m_busy = true;
        lock.unlock();
        const QString error = write(m_file, snapshot);
        snapshot = QVariantMap();
        lock.lock();
        m_busy = false;
        if (error.isEmpty())
            m_writtenGeneration = std::max(m_writtenGeneration, generation);
        m_idle.notify_all();
        // Reporting without the lock lets the callback call hand(), which takes the same mutex.
        lock.unlock();
        m_report(generation, error);
        lock.lock();
    }
}

} // namespace quorvel
