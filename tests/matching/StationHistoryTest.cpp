// The 30-minute history of each station.

#include "matching/StationHistory.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// The seconds-ago of each point, oldest first, counted from kNow in whole seconds.
QList<int> agesOf(const QList<StationHistory::Point> &points)
{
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
    for (int i = 0; i < 250; ++i)
        history.addReceived(k, secondsAgo(250 - i), -i % 30);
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
    history.addReceived(gone, secondsAgo(1900), -3);
    history.addMessage(gone, secondsAgo(1900), "CQ W1XYZ FN31");
    history.prune(kNow);
    EXPECT_EQ(agesOf(history.track(kept)->received), (QList<int>{1800})) << "exactly 30 minutes stays";
    EXPECT_EQ(history.track(gone), nullptr);
    EXPECT_EQ(history.stations(), 1);
    history.clear();
    EXPECT_EQ(history.stations(), 0);
}

TEST(StationHistory, BeyondItsLimitForgetsTheStationsHeardLongestAgo)
{
    // A flood of made-up calls, each heard once, a second apart; the first station is heard
    // again at the end, and one is known only by a message.
    StationHistory history;
    const qsizetype limit = StationHistory::kMaxStations;
    const auto call = [](qsizetype i) { return station(QStringLiteral("K%1X").arg(i).toLatin1().constData()); };
    for (qsizetype i = 0; i < limit; ++i)
        history.addReceived(call(i), secondsAgo(int(limit - i)), -10);
    history.addReported(call(0), secondsAgo(0), -5);
    history.addMessage(call(limit / 2), secondsAgo(0), "CQ K10000X FN42");
    ASSERT_EQ(history.stations(), limit);

    history.addReceived(call(limit), secondsAgo(0), -10); // one too many
    EXPECT_EQ(history.stations(), limit - limit / 10 + 1) << "a tenth forgotten at once";
    EXPECT_NE(history.track(call(0)), nullptr) << "heard again lately";
    EXPECT_NE(history.track(call(limit / 2)), nullptr) << "a message counts as heard";
    EXPECT_NE(history.track(call(limit)), nullptr);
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
    for (quint32 offset : {0u, 15u, 134u, 254u, 600u})
        points.append({t0 + offset, -10});
    const auto runs = StationHistory::runs(points);
    ASSERT_EQ(runs.size(), 3) << "119 s apart joins, 120 s does not";
    EXPECT_EQ(runs[0].size(), 3);
    EXPECT_EQ(runs[1].size(), 1);
    EXPECT_EQ(runs[2].size(), 1);
    EXPECT_TRUE(StationHistory::runs({}).isEmpty());
}
