// The 30-minute history of each station.

#include "matching/StationHistory.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// The seconds-ago of each point, oldest first, counted from kNow in whole seconds.
QList<int> agesOf(const QList<StationHistory::Point> &points)
{
    // Whole seconds, to match the unit of the points. The qint64 type keeps the subtraction
    // signed, so a point later than kNow gives a negative age rather than wrapping round.
    const qint64 now = millisSinceEpoch(kNow) / 1000;
    QList<int> ages;
    for (const auto &point : points)
        ages.append(int(now - point.time));
    return ages;
}

} // namespace

TEST(StationHistory, KeepsAtMost240PointsPerDirectionInTimeOrder)
{
    StationHistory history;
    const Key k = station("K1ABC");
    // Runs from 250 s ago to 1 s ago, one point per second. With room for 240, the ages left are
    // 240 to 1.
    for (int i = 0; i < 250; ++i)
        history.addReceived(k, secondsAgo(250 - i), -i % 30);
    // A fatal check, since the lines below dereference the pointer and track returns null for a
    // station it does not hold.
    ASSERT_NE(history.track(k), nullptr);
    const auto &received = history.track(k)->received;
    ASSERT_EQ(received.size(), StationHistory::kMaxPoints);
    EXPECT_EQ(agesOf(received).first(), 240) << "the oldest ten made room";
    EXPECT_EQ(agesOf(received).last(), 1);
    EXPECT_TRUE(history.track(k)->reported.isEmpty()) << "the directions are apart";

    history.addReceived(k, secondsAgo(500), -1);
    EXPECT_EQ(agesOf(history.track(k)->received).first(), 240) << "older than a full buffer: dropped";

    StationHistory late;
    late.addReported(k, secondsAgo(10), -5);
    late.addReported(k, secondsAgo(40), -9);  // arrives late, goes to its place
    late.addReported(k, secondsAgo(10), -7);  // the same instant again
    // Added in the order 10, 40, 10, 25, the points must read 40, 25, 10. The second one at 10 s
    // is dropped, and the first keeps its SNR of -5.
    late.addReported(k, secondsAgo(25), -6);
    EXPECT_EQ(agesOf(late.track(k)->reported), (QList<int>{40, 25, 10}));
    EXPECT_EQ(late.track(k)->reported.last().snr, -5);
}

TEST(StationHistory, PrunesWhatIsOlderThanThirtyMinutesAndForgetsEmptyStations)
{
    StationHistory history;
    const Key kept = station("K1ABC");
    const Key gone = station("W1XYZ", "40m");
    history.addReceived(kept, secondsAgo(1801), -10);
    history.addReceived(kept, secondsAgo(1800), -11);
    history.addReported(kept, secondsAgo(60), -12);
    // Both the point and the message of this station are too old. It has to lose both before it
    // can be forgotten, and track then returns null.
    history.addReceived(gone, secondsAgo(1900), -3);
    history.addMessage(gone, secondsAgo(1900), "CQ W1XYZ FN31");
    history.prune(kNow);
    EXPECT_EQ(agesOf(history.track(kept)->received), (QList<int>{1800})) << "exactly 30 minutes stays";
    EXPECT_EQ(history.track(gone), nullptr);
    EXPECT_EQ(history.stations(), 1);
    history.clear();
    EXPECT_EQ(history.stations(), 0);
}

TEST(StationHistory, EachPruneDropsExactlyWhatIsOlderThanThirtyMinutesWhereverItArrived)
{
    // An hour of a busy band at random: points and messages arrive mostly on time, some
    // late and earlier than anything their station holds, and the history is pruned every
    // second. After each prune every station must hold what it held before, less exactly what
    // is older than 30 minutes, however the history finds the stations to prune.
    std::mt19937 random(20261218);
    QList<Key> keys;
    for (int i = 0; i < 60; ++i)
        keys.append(station(QStringLiteral("K%1ABC").arg(i).toLatin1().constData()));
    // Both ends are included, which is why the index into keys below uses size() - 1.
    const auto ago = [&](int maximum) { return std::uniform_int_distribution<int>(0, maximum)(random); };
    const Timestamp start = kNow;
    StationHistory history;
    for (int second = 0; second < 60 * 60; ++second) {
        const Timestamp now = start + std::chrono::seconds(second);
        for (int event = ago(3); event > 0; --event) {
            const Key &key = keys[ago(int(keys.size()) - 1)];
            // Mostly just now; one in ten up to 40 minutes late.
            const Timestamp time = now - Milliseconds(ago(9) == 0 ? ago(40 * 60 * 1000) : ago(1500));
            switch (ago(2)) {
            case 0: history.addReceived(key, time, -ago(24)); break;
            case 1: history.addReported(key, time, -ago(24)); break;
            default: history.addMessage(key, time, QStringLiteral("CQ %1").arg(key.call)); break;
            }
        }
        // The expected state is worked out from what the history holds just before the prune, by
        // plain filtering of every station. It therefore does not depend on how prune picks the
        // stations to visit.
        QHash<Key, StationHistory::Track> expected;
        const Timestamp cut = now - StationHistory::kSpan;
        // Points are kept in whole seconds and messages in milliseconds, so each needs its own
        // cut. With a cut at 100.934 s, a point at second 100 stays while a message at 100.500 s
        // goes.
        const quint32 cutSecond = quint32(millisSinceEpoch(cut) / 1000);
        for (const Key &key : keys) {
            const StationHistory::Track *track = history.track(key);
            if (!track)
                continue;
            // A copy, because prune changes the history and the original would no longer show what
            // was there before.
            StationHistory::Track left = *track;
            left.received.removeIf([&](const auto &p) { return p.time < cutSecond; });
            left.reported.removeIf([&](const auto &p) { return p.time < cutSecond; });
            left.messages.removeIf([&](const auto &m) { return m.time < cut; });
            // One list with something left is enough to keep the station; with all three empty it
            // must disappear.
            if (!left.received.isEmpty() || !left.reported.isEmpty() || !left.messages.isEmpty())
                expected.insert(key, left);
        }
        history.prune(now);
        // Equal counts, together with finding every expected station below, prove that no other
        // station was left behind.
        ASSERT_EQ(history.stations(), expected.size()) << "at second " << second;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const StationHistory::Track *track = history.track(it.key());
            ASSERT_NE(track, nullptr) << it.key().call.toStdString() << " at second " << second;
            ASSERT_EQ(track->received, it->received) << it.key().call.toStdString() << " at second " << second;
            ASSERT_EQ(track->reported, it->reported) << it.key().call.toStdString() << " at second " << second;
            ASSERT_EQ(track->messages, it->messages) << it.key().call.toStdString() << " at second " << second;
        }
    }
}

TEST(StationHistory, BeyondItsLimitForgetsTheStationsHeardLongestAgo)
{
    // A flood of made-up calls, each heard once, a second apart; the first station is heard
    // again at the end, and one is known only by a message.
    StationHistory history;
    const qsizetype limit = StationHistory::kMaxStations;
    const auto call = [](qsizetype i) { return station(QStringLiteral("K%1X").arg(i).toLatin1().constData()); };
    // Station 0 is heard longest ago and the last one 1 s ago, so the number in the call gives the
    // order in which stations would be forgotten.
    for (qsizetype i = 0; i < limit; ++i)
        history.addReceived(call(i), secondsAgo(int(limit - i)), -10);
    // Both calls are already in the history, so these two lines refresh stations without adding
    // any, and the count stays exactly at the limit.
    history.addReported(call(0), secondsAgo(0), -5);
    history.addMessage(call(limit / 2), secondsAgo(0), "CQ K10000X FN42");
    ASSERT_EQ(history.stations(), limit);

    history.addReceived(call(limit), secondsAgo(0), -10); // one too many
    // With a limit of 1000, for example, 100 stations go and the new one comes, leaving 901.
    // Station 0 was refreshed, so the 100 are numbers 1 to 100 and number 101 is the first to
    // stay.
    EXPECT_EQ(history.stations(), limit - limit / 10 + 1) << "a tenth forgotten at once";
    EXPECT_NE(history.track(call(0)), nullptr) << "heard again lately";
    EXPECT_NE(history.track(call(limit / 2)), nullptr) << "a message counts as heard";
    EXPECT_NE(history.track(call(limit)), nullptr);
    // The two ends of the forgotten range; the check after the loop takes the first station beyond
    // it.
    for (const qsizetype i : {qsizetype(1), limit / 10})
        EXPECT_EQ(history.track(call(i)), nullptr) << "station " << i << " heard long ago";
    EXPECT_NE(history.track(call(limit / 10 + 1)), nullptr) << "the quietest tenth and no more";
}

TEST(StationHistory, KeepsTheLastFiveMessages)
{
    StationHistory history;
    const Key k = station("K1ABC");
    for (int i = 0; i < 7; ++i)
        history.addMessage(k, secondsAgo(100 - 15 * i), QStringLiteral("message %1").arg(i));
    // Same time and same text as the last message, so it must not be stored again. A second copy
    // would push out message 2 and show message 6 twice.
    history.addMessage(k, secondsAgo(100 - 15 * 6), "message 6"); // a second instance's copy
    QStringList texts;
    for (const auto &message : history.track(k)->messages)
        texts.append(message.text);
    EXPECT_EQ(texts, (QStringList{"message 2", "message 3", "message 4", "message 5", "message 6"}));
}

TEST(StationHistory, RunsBreakWhereNeighboursAreTwoMinutesApart)
{
    QList<StationHistory::Point> points;
    const quint32 t0 = 1'797'400'000;
    // The gaps are 15, 119, 120 and 346 s. The first three points form one run, and the last two
    // stand alone.
    for (quint32 offset : {0u, 15u, 134u, 254u, 600u})
        points.append({t0 + offset, -10});
    const auto runs = StationHistory::runs(points);
    ASSERT_EQ(runs.size(), 3) << "119 s apart joins, 120 s does not";
    EXPECT_EQ(runs[0].size(), 3);
    EXPECT_EQ(runs[1].size(), 1);
    EXPECT_EQ(runs[2].size(), 1);
    EXPECT_TRUE(StationHistory::runs({}).isEmpty());
}
