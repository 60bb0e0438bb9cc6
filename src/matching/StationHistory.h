#pragma once

#include "AgeIndex.h"
#include "Key.h"

#include "radio/Time.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The recent past of every station on a band and mode: the SNR we received from it and the
// SNR it reported of us over the last 30 minutes, and the last five messages we decoded from
// it. Buffers are bounded (kMaxPoints per direction) and kept compact, so that thousands of
// stations with full buffers stay within a few megabytes. Owned by the application, fed by the
// datagram pipeline and spot intake, pruned on the tick, emptied by Start.
class StationHistory final {
public:
    static constexpr Milliseconds kSpan = seconds(30 * 60);
    static constexpr int kMaxPoints = 240;
    static constexpr int kMaxMessages = 5;
    // A busy evening hears a few thousand stations in 30 minutes. A flood of made-up calls
    // would make a station for each: beyond this many, the stations heard longest ago go, about a
    // tenth at a time, so the history's memory does not follow how fast datagrams come in.
    static constexpr qsizetype kMaxStations = 20000;

    // One SNR at a moment, in whole seconds since 1970 (UTC).
    struct Point {
        quint32 time = 0;
        qint16 snr = 0;

        Timestamp timestamp() const { return timestampFromMillis(qint64(time) * 1000); }
        friend bool operator==(const Point &, const Point &) = default;
    };
    struct Message {
        Timestamp time;
        QString text;

        friend bool operator==(const Message &, const Message &) = default;
    };
    struct Track {
        QList<Point> received; // what we decoded from the station, oldest first
        QList<Point> reported; // what it reported of us, oldest first
        QList<Message> messages; // newest last
        // No moment of the track lies before this one: its place in the age order.
        Timestamp earliest;
    };

    // A point older than a stored one goes to its place in time; one at an instant already
    // stored is dropped (the same decode or report again).
    void addReceived(const Key &key, Timestamp time, int snr);
    void addReported(const Key &key, Timestamp time, int snr);
    void addMessage(const Key &key, Timestamp time, const QString &text);

    // Drops what is older than kSpan at now, and stations left with nothing. Visits only the
    // stations whose earliest moment is that old, in age order.
    void prune(Timestamp now);
    void clear()
    {
        m_tracks.clear();
        m_byAge.clear();
    }

    const Track *track(const Key &key) const;

    // The points cut where two neighbours lie kJoinGap or more apart: a plot joins the points
    // of a run and leaves the gaps open.
    static constexpr Milliseconds kJoinGap = seconds(120);
    static QList<QList<Point>> runs(const QList<Point> &points);
    qsizetype stations() const { return m_tracks.size(); }

private:
    static void insert(QList<Point> &points, Timestamp time, int snr);
    // The track of a station that gets something from the moment time: made when it is new,
    // with room made for it when it is one too many, and moved in the age order when time is
    // earlier than anything it holds.
    Track &trackFor(const Key &key, Timestamp time);
    void forgetLongestQuiet();

    QHash<Key, Track> m_tracks;
    AgeIndex m_byAge; // every track under its earliest moment
};

} // namespace quorvel
