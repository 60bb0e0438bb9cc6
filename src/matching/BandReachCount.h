#pragma once

#include "BandReach.h"
#include "Key.h"
#include "Report.h"

#include "radio/Time.h"

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace quorvel {

// The per-band reach counts of a map of remote reports, kept up to date as reports arrive,
// move on and go, and as time passes: a refresh costs what changed since the last one, not a
// walk of every report. Gives exactly what bandReach() gives for the same map, now, window and
// tolerance. The owner of the map tells it every insertion, change of time and removal.
class BandReachCount final {
public:
    void added(const Key &key, Timestamp time);
    void moved(const Key &key, Timestamp from, Timestamp to);
    void removed(const Key &key, Timestamp time);
    void clear();

    // The counts at now. The map is read again only when the window or tolerance changed or
    // now went back; otherwise the reports that aged past the window or came within the
    // tolerance since the last call are taken in or out.
    QList<BandReach> at(Timestamp now, Milliseconds window, Milliseconds tolerance, const QHash<Key, Report> &remote);

private:
    enum class Place { counted, ahead, stale };
    struct Moment {
        Timestamp now;
        Milliseconds window, tolerance;
    };
    Place placeOf(Timestamp time) const;
    void place(const Key &key, Timestamp time);
    void unplace(const Key &key, Timestamp time);
    void count(const Key &key, int by);
    void rebuild(const QHash<Key, Report> &remote);

    std::optional<Moment> m_moment; // of the last call of at(); none until then
    std::multimap<Timestamp, Key> m_counted; // within the window at the moment, oldest first
    std::multimap<Timestamp, Key> m_ahead;   // beyond the tolerance at the moment, nearest first
    QHash<Key, int> m_modes;                 // counted modes per station and band (mode empty)
    QHash<QString, int> m_stations;          // counted stations per band
};

} // namespace quorvel
