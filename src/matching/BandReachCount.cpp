/*
 * Keeps the station counts per band current, so that asking for them need not walk all reports.
 * Reports within the time window sit in m_counted and those too far in the future in m_ahead, both
 * sorted by time; stale ones are held nowhere. Changes arrive through added(), moved() and
 * removed(), and at() advances the moment they are all judged by. Until the first at() there is no
 * such moment and nothing is placed.
 */
#include "BandReachCount.h"

namespace quorvel {

namespace {

// Whether the key was there at that time.
bool erase(std::multimap<Timestamp, Key> &byTime, const Key &key, Timestamp time)
{
    const auto [first, last] = byTime.equal_range(time);
    for (auto it = first; it != last; ++it) {
        if (it->second == key) {
            byTime.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace

BandReachCount::Place BandReachCount::placeOf(Timestamp time) const
{
    // Both limits are inclusive. At 100 s with a window of 60 s and a tolerance of 5 s, 105 is
    // counted and 106 is ahead, 40 is counted and 39 is stale. m_moment must be set.
    if (time - m_moment->now > m_moment->tolerance)
        return Place::ahead;
    return m_moment->now - time <= m_moment->window ? Place::counted : Place::stale;
}

void BandReachCount::count(const Key &key, int by)
{
    // A station reported in two modes on a band counts once.
    const Key station{key.call, key.band, QString()};
    // The empty mode makes all modes of a station on a band share one entry, which reads 2 after
    // reports in two modes.
    int &modes = m_modes[station];
    const bool wasCounted = modes > 0;
    modes += by;
    if (modes == 0)
        m_modes.remove(station);
    if (wasCounted == (modes > 0))
        return;
    int &stations = m_stations[key.band];
    stations += modes > 0 ? 1 : -1;
    if (stations == 0)
        m_stations.remove(key.band);
}

void BandReachCount::place(const Key &key, Timestamp time)
{
    if (!m_moment)
        return; // counted when first asked
    switch (placeOf(time)) {
    case Place::counted:
        m_counted.emplace(time, key);
        count(key, +1);
        break;
    case Place::ahead:
        m_ahead.emplace(time, key);
        break;
    case Place::stale:
        break;
    }
}

void BandReachCount::unplace(const Key &key, Timestamp time)
{
    // Looks in the maps instead of judging the time; a stale report is in neither, and nothing
    // happens.
    if (erase(m_counted, key, time))
        count(key, -1);
    else
        erase(m_ahead, key, time);
}

void BandReachCount::added(const Key &key, Timestamp time)
{
    place(key, time);
}

void BandReachCount::moved(const Key &key, Timestamp from, Timestamp to)
{
    if (from == to)
        return;
    unplace(key, from);
    place(key, to);
}

void BandReachCount::removed(const Key &key, Timestamp time)
{
    unplace(key, time);
}

void BandReachCount::clear()
{
    // m_moment is kept, because rebuild() places the reports by it right afterwards.
    m_counted.clear();
    m_ahead.clear();
    m_modes.clear();
    m_stations.clear();
}

void BandReachCount::rebuild(const QHash<Key, Report> &remote)
{
    clear();
    for (auto it = remote.cbegin(); it != remote.cend(); ++it)
        place(it.key(), it->time);
}

QList<BandReach> BandReachCount::at(Timestamp now, Milliseconds window, Milliseconds tolerance,
                                    const QHash<Key, Report> &remote)
{
    // Both comparisons need the previous moment, so they come before it is overwritten.
    const bool sameRules = m_moment && m_moment->window == window && m_moment->tolerance == tolerance;
    const bool forward = m_moment && now >= m_moment->now;
    m_moment = Moment{now, window, tolerance};
    if (!sameRules || !forward) {
        // With a changed window or a clock set back, stale reports may count again, and only the
        // full map still has them.
        rebuild(remote);
    } else {
        // Time only moved on: the nearest reports ahead come within the tolerance, the oldest
        // counted ones age past the window.
        while (!m_ahead.empty() && placeOf(m_ahead.begin()->first) != Place::ahead) {
            // Copied out, since the erase destroys the entry. After a long pause place() may find
            // the report already stale and drop it.
            const auto [time, key] = *m_ahead.begin();
            m_ahead.erase(m_ahead.begin());
            place(key, time);
        }
        while (!m_counted.empty() && placeOf(m_counted.begin()->first) == Place::stale) {
            // Counted down before the erase, because the key is read from the entry itself.
            count(m_counted.begin()->second, -1);
            m_counted.erase(m_counted.begin());
        }
    }
    QList<BandReach> reach;
    reach.reserve(m_stations.size());
    for (auto it = m_stations.cbegin(); it != m_stations.cend(); ++it)
        reach.append(BandReach{it.key(), it.value()});
    // The hash gives the bands in no fixed order.
    orderBandReach(reach);
    return reach;
}

} // namespace quorvel
