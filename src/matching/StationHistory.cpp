#include "StationHistory.h"

#include <algorithm>

namespace quorvel {

namespace {

quint32 wholeSeconds(Timestamp time)
{
    return quint32(std::max<qint64>(0, millisSinceEpoch(time) / 1000));
}

} // namespace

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
        points.removeFirst();
        --place;
    }
    points.insert(place, point);
}

StationHistory::Track &StationHistory::trackFor(const Key &key)
{
    const auto found = m_tracks.find(key);
    if (found != m_tracks.end())
        return *found;
    if (m_tracks.size() >= kMaxStations)
        forgetLongestQuiet();
    return m_tracks[key];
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
    std::nth_element(times.begin(), times.begin() + (toForget - 1), times.end());
    const quint32 cut = times.at(toForget - 1);
    m_tracks.removeIf([&](const auto &entry) { return lastHeard(entry.value()) <= cut; });
}

void StationHistory::addReceived(const Key &key, Timestamp time, int snr)
{
    insert(trackFor(key).received, time, snr);
}

void StationHistory::addReported(const Key &key, Timestamp time, int snr)
{
    insert(trackFor(key).reported, time, snr);
}

void StationHistory::addMessage(const Key &key, Timestamp time, const QString &text)
{
    QList<Message> &messages = trackFor(key).messages;
    if (!messages.isEmpty() && messages.last().time == time && messages.last().text == text)
        return; // the same decode from a second WSJT-X instance
    messages.append(Message{time, text});
    if (messages.size() > kMaxMessages)
        messages.removeFirst();
}

void StationHistory::prune(Timestamp now)
{
    const quint32 oldest = wholeSeconds(now - kSpan);
    const auto dropOld = [oldest](QList<Point> &points) {
        const auto kept = std::find_if(points.begin(), points.end(), [oldest](const Point &p) { return p.time >= oldest; });
        points.erase(points.begin(), kept);
    };
    const Timestamp oldestMessage = now - kSpan;
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        dropOld(it->received);
        dropOld(it->reported);
        it->messages.removeIf([oldestMessage](const Message &m) { return m.time < oldestMessage; });
        if (it->received.isEmpty() && it->reported.isEmpty() && it->messages.isEmpty())
            it = m_tracks.erase(it);
        else
            ++it;
    }
}

QList<QList<StationHistory::Point>> StationHistory::runs(const QList<Point> &points)
{
    const auto gap = quint32(std::chrono::duration_cast<std::chrono::seconds>(kJoinGap).count());
    QList<QList<Point>> runs;
    for (const Point &point : points) {
        if (runs.isEmpty() || point.time - runs.last().last().time >= gap)
            runs.append(QList<Point>());
        runs.last().append(point);
    }
    return runs;
}

const StationHistory::Track *StationHistory::track(const Key &key) const
{
    const auto it = m_tracks.constFind(key);
    return it == m_tracks.cend() ? nullptr : &*it;
}

} // namespace quorvel
