/*
 * Sorts keys by time in a multimap, so that expiring only touches its two ends.
 */
#include "AgeIndex.h"

namespace quorvel {

void AgeIndex::move(const Key &key, Timestamp from, Timestamp to)
{
    // Otherwise the entry is replaced, since a multimap's sort key cannot change in place. The
    // given old time must be the recorded one, or the old entry stays behind.
    if (from == to)
        return;
    remove(key, from);
    insert(key, to);
}

void AgeIndex::remove(const Key &key, Timestamp time)
{
    const auto [first, last] = m_byTime.equal_range(time);
    for (auto it = first; it != last; ++it) {
        if (it->second == key) {
            m_byTime.erase(it);
            return;
        }
    }
}

QList<Key> AgeIndex::expire(Timestamp now, Milliseconds lifetime, Milliseconds tolerance)
{
    QList<Key> expired;
    // A key exactly lifetime old stays.
    while (!m_byTime.empty() && now - m_byTime.begin()->first > lifetime) {
        expired.append(std::move(m_byTime.begin()->second));
        m_byTime.erase(m_byTime.begin());
    }
    while (!m_byTime.empty() && std::prev(m_byTime.end())->first - now > tolerance) {
        expired.append(std::move(std::prev(m_byTime.end())->second));
        m_byTime.erase(std::prev(m_byTime.end()));
    }
    return expired;
}

} // namespace quorvel
