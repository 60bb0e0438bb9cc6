/*
 * Files points and messages per station, and keeps an age index that must hold each track under
 * exactly its current earliest moment. The three add methods get their track from trackFor, which
 * creates or re-dates the track and its index entry together; points then pass through insert,
 * which keeps them sorted by second. prune takes the stations due from the index, trims them and
 * files the survivors again. Code that changes earliest or drops a track has to update both
 * containers.
 */
#include "StationHistory.h"

#include <algorithm>

namespace quorvel {

namespace {

// Fractions are cut off, so 1999 ms gives 1; moments before 1970 give 0 instead of wrapping to a
// huge unsigned value.
quint32 wholeSeconds(Timestamp time)
{
    return quint32(std::max<qint64>(0, millisSinceEpoch(time) / 1000));
}

// The moment a point made of time is kept at: its whole second.
Timestamp secondOf(Timestamp time)
{
    return timestampFromMillis(qint64(wholeSeconds(time)) * 1000);
}

Timestamp earliestOf(const StationHistory::Track &track)
{
    std::optional<Timestamp> earliest;
    const auto consider = [&earliest](Timestamp time) {
        if (!earliest || time < *earliest)
            earliest = time;
    };
    if (!track.received.isEmpty())
        consider(track.received.first().timestamp());
    if (!track.reported.isEmpty())
        consider(track.reported.first().timestamp());
    // Messages lie in order of arrival, which need not be order of time, so each is looked at; the
    // point lists are sorted and their first is enough.
    for (const StationHistory::Message &message : track.messages)
        consider(message.time);
    return earliest.value_or(Timestamp());
}

} // namespace

// Keeps points ascending with one per second: after a point at 10.2 s, one at 10.9 s is dropped
// and the first SNR stays. The clamp makes the SNR fit its 16-bit field.
void StationHistory::insert(QList<Point> &points, Timestamp time, int snr)
{
    const Point point{wholeSeconds(time), qint16(std::clamp(snr, -99, 99))};
    // Nearly always the newest: search from the back.
    qsizetype place = points.size();
    while (place > 0 && points[place - 1].time > point.time)
        --place;
    if (place > 0 && points[place - 1].time == point.time)
        return;
    if (points.size() >= kMaxPoints) {
        if (place == 0)
            return; // older than everything in a full buffer
        // Removing the front shifts the others down by one, so place must follow: a newest point
        // has place 240, then 239, the end of the shortened list.
        points.removeFirst();
        --place;
    }
    points.insert(place, point);
}

StationHistory::Track &StationHistory::trackFor(const Key &key, Timestamp time)
{
    const auto found = m_tracks.find(key);
    if (found != m_tracks.end()) {
        if (time < found->earliest) {
            // The index is told the old moment, so this comes before earliest is overwritten.
            m_byAge.move(key, found->earliest, time);
            found->earliest = time;
        }
        return *found;
    }
    // Room is made before the new track exists: still empty, it would count as last heard at 0 and
    // be the first to go. The returned reference holds only until m_tracks changes again.
    if (m_tracks.size() >= kMaxStations)
        forgetLongestQuiet();
    Track &track = m_tracks[key];
    track.earliest = time;
    m_byAge.insert(key, time);
    return track;
}

void StationHistory::forgetLongestQuiet()
{
    const auto lastHeard = [](const Track &track) {
        quint32 last = 0;
        if (!track.received.isEmpty())
            last = std::max(last, track.received.last().time);
        if (!track.reported.isEmpty())
            last = std::max(last, track.reported.last().time);
        if (!track.messages.isEmpty())
            last = std::max(last, wholeSeconds(track.messages.last().time));
        return last;
    };
    QList<quint32> times;
    times.reserve(m_tracks.size());
    for (const Track &track : std::as_const(m_tracks))
        times.append(lastHeard(track));
    // The tenth heard longest ago goes, and with it any heard in the same second as the last of
    // that tenth.
    const qsizetype toForget = std::max<qsizetype>(1, m_tracks.size() / 10);
    // Only the value at the cut matters, so a full sort is not needed: with 20000 tracks toForget
    // is 2000 and the cut is the value at index 1999.
    std::nth_element(times.begin(), times.begin() + (toForget - 1), times.end());
    const quint32 cut = times.at(toForget - 1);
    m_tracks.removeIf([&](const auto &entry) {
        if (lastHeard(entry.value()) > cut)
            return false;
        m_byAge.remove(entry.key(), entry.value().earliest);
        return true;
    });
}

void StationHistory::addReceived(const Key &key, Timestamp time, int snr)
{
    // The track is filed under the whole second because the point is stored that way: 10.7 s is
    // kept as 10 s, and an earliest of 10.7 s would lie after it.
    insert(trackFor(key, secondOf(time)).received, time, snr);
}

void StationHistory::addReported(const Key &key, Timestamp time, int snr)
{
    insert(trackFor(key, secondOf(time)).reported, time, snr);
}

void StationHistory::addMessage(const Key &key, Timestamp time, const QString &text)
{
    QList<Message> &messages = trackFor(key, time).messages;
    // Only the last message is compared, so a repeat that arrives after a different message is
    // stored again.
    if (!messages.isEmpty() && messages.last().time == time && messages.last().text == text)
        return; // the same decode from a second WSJT-X instance
    messages.append(Message{time, text});
    if (messages.size() > kMaxMessages)
        messages.removeFirst();
}

void StationHistory::prune(Timestamp now)
{
    // With now - kSpan at 100.7 s, a point of second 100 stays, while a message at 100.5 s goes.
    const quint32 oldest = wholeSeconds(now - kSpan);
    const auto dropOld = [oldest](QList<Point> &points) {
        const auto kept = std::find_if(points.begin(), points.end(), [oldest](const Point &p) { return p.time >= oldest; });
        points.erase(points.begin(), kept);
    };
    const Timestamp oldestMessage = now - kSpan;
    // A point goes when its second lies before the second of now - kSpan, a message when its
    // moment lies before now - kSpan: either way its track's earliest moment lies before that.
    for (const Key &key : m_byAge.expire(now, kSpan, Milliseconds::max())) {
        const auto it = m_tracks.find(key);
        if (it == m_tracks.end())
            continue;
        dropOld(it->received);
        dropOld(it->reported);
        it->messages.removeIf([oldestMessage](const Message &m) { return m.time < oldestMessage; });
        if (it->received.isEmpty() && it->reported.isEmpty() && it->messages.isEmpty()) {
            m_tracks.erase(it);
            continue;
        }
        // Trimming, here or in a full buffer, can leave earliest before anything still held; it is
        // computed afresh so that the station next comes up when its oldest remaining entry is
        // due.
        it->earliest = earliestOf(*it);
        m_byAge.insert(key, it->earliest);
    }
}

QList<QList<StationHistory::Point>> StationHistory::runs(const QList<Point> &points)
{
    const auto gap = quint32(std::chrono::duration_cast<std::chrono::seconds>(kJoinGap).count());
    QList<QList<Point>> runs;
    for (const Point &point : points) {
        // Needs ascending points, since the difference is unsigned. Seconds 0, 60 and 180 give two
        // runs: 60 joins 0, but 180 lies 120 after 60 and starts a new one.
        if (runs.isEmpty() || point.time - runs.last().last().time >= gap)
            runs.append(QList<Point>());
        runs.last().append(point);
    }
    return runs;
}

// Null for an unknown station. The pointer leads into the hash, so use it before the next add,
// prune or clear.
const StationHistory::Track *StationHistory::track(const Key &key) const
{
    const auto it = m_tracks.constFind(key);
    return it == m_tracks.cend() ? nullptr : &*it;
}

} // namespace quorvel
