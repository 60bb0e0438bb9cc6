/*
 * Passes the windows' calls on to the WavelogSync it was given and turns that object's status
 * callback into a Qt signal, keeping no state but the reference.
 */
#include "Wavelog.h"

#include "WavelogSync.h"

namespace quorvel {

Wavelog::Wavelog(WavelogSync &sync, QObject *parent) : QObject(parent), m_sync(sync)
{
    m_sync.onStatus = [this](const QString &text) { emit statusChanged(text); };
}

Wavelog::~Wavelog()
{
    // The callback captures this, and the sync outlives this object: left in place, its next
    // status text would call into a destroyed one.
    m_sync.onStatus = nullptr;
}

QString Wavelog::savedAddress() const
{
    return m_sync.savedAddress();
}

QString Wavelog::savedProfiles() const
{
    return m_sync.savedProfiles();
}

const QString &Wavelog::status() const
{
    return m_sync.status();
}

bool Wavelog::busy() const
{
    return m_sync.busy();
}

bool Wavelog::autoSync() const
{
    return m_sync.autoSync();
}

void Wavelog::setAutoSync(bool on)
{
    m_sync.setAutoSync(on);
}

void Wavelog::sync(bool full)
{
    m_sync.sync(full);
}

void Wavelog::saveConnection(const QString &address, const QString &profiles, const QString &keyField,
                             std::function<void(const WavelogSaveResult &)> done)
{
    m_sync.saveWavelog(address, profiles, keyField, std::move(done));
}

} // namespace quorvel
