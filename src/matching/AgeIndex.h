#pragma once

#include "Key.h"

#include "radio/Time.h"

#include <QList>

#include <map>

namespace quorvel {

// The keys of a map of observations in the order of their times, so that pruning finds the
// old ones from the front and the ones too far ahead from the back, and stops at the first
// entry that stays, instead of walking the whole map. The owner tells it every insertion,
// change of time and removal.
class AgeIndex final {
public:
    void insert(const Key &key, Timestamp time) { m_byTime.emplace(time, key); }
    void move(const Key &key, Timestamp from, Timestamp to);
    void remove(const Key &key, Timestamp time);
    void clear() { m_byTime.clear(); }
    qsizetype size() const { return qsizetype(m_byTime.size()); }

    // Forgets and gives the keys whose time lies more than lifetime before now or more than
    // tolerance after it.
    QList<Key> expire(Timestamp now, Milliseconds lifetime, Milliseconds tolerance);

private:
    std::multimap<Timestamp, Key> m_byTime;
};

} // namespace quorvel
