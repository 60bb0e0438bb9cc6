/*
 * Fills three caches on demand from the DXCC store: facts per call, goals per key, and worked
 * bands per entity. They do not notice a change in the store, so clear must follow one; later
 * lookups rebuild what they need. The first two are emptied whole when full.
 */
#include "StationDXCache.h"

#include "dxcc/DXCCStore.h"

namespace quorvel {

namespace {

// Stations come and go all evening; the caches start over beyond this many.
constexpr qsizetype kCacheLimit = 20000;

} // namespace

std::shared_ptr<const StationDX> StationDXCache::station(const QString &call) const
{
    auto cached = m_byCall.constFind(call);
    if (cached == m_byCall.cend()) {
        if (m_byCall.size() >= kCacheLimit)
            m_byCall.clear();
        StationDX facts{m_dxcc.resolve(call), std::nullopt};
        if (!facts.dx)
            facts.area = m_dxcc.provisionalArea(call);
        cached = m_byCall.insert(call, std::make_shared<const StationDX>(std::move(facts)));
    }
    return *cached;
}

// The caller can update the entry in place through the reference, but must not keep it across
// another call, which may insert or clear.
StationDXCache::BandDX &StationDXCache::band(const Key &key) const
{
    auto cached = m_byBand.find(key);
    if (cached == m_byBand.end()) {
        if (m_byBand.size() >= kCacheLimit)
            m_byBand.clear();
        cached = m_byBand.insert(key, BandDX{neededFromLevel(m_dxcc.needed(key.call, key.band)),
                                                m_dxcc.workedOnBand(key.call, key.band)});
    }
    return *cached;
}

const QHash<qint64, QSet<QString>> &StationDXCache::workedBandsByEntity() const
{
    if (!m_workedBandsByEntity) {
        QHash<qint64, QSet<QString>> bands;
        for (const QString &pair : m_dxcc.worked()) {
            const qsizetype bar = pair.indexOf(u'|');
            // Skips a pair with no bar (-1) or an empty call (0); "CALL|20m" has its bar at 4 and
            // splits into "CALL" and "20m".
            if (bar <= 0)
                continue;
            if (const auto dx = m_dxcc.resolve(QStringView(pair).left(bar)))
                bands[dx->entity.id].insert(pair.mid(bar + 1));
        }
        m_workedBandsByEntity = std::move(bands);
    }
    return *m_workedBandsByEntity;
}

void StationDXCache::clear()
{
    m_byCall.clear();
    m_byBand.clear();
    m_workedBandsByEntity.reset();
}

} // namespace quorvel
