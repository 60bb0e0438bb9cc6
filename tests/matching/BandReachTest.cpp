// Per band, the stations that reported hearing us, counted by a walk of the reports and kept
// up to date by the store.

#include "matching/BandReach.h"
#include "matching/MatchStore.h"

#include "Stations.h"

#include "support/Printers.h"

#include <random>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace quorvel {

void PrintTo(const BandReach &reach, std::ostream *os)
{
    *os << reach.band.toStdString() << ' ' << reach.stations;
}

} // namespace quorvel

TEST(BandReach, CountsDistinctStationsPerBandWithinTheReportAgeHighestFirst)
{
    QHash<Key, Report> remote;
    const auto reported = [&remote](const char *call, const char *band, double age, const char *mode = "FT8") {
        remote.insert(station(call, band, mode), Report{.time = secondsAgo(age), .snr = -10});
    };
    reported("K1ABC", "20m", 10);
    reported("K1ABC", "20m", 20, "FT4"); // the same station in another mode: once
    reported("W1XYZ", "20m", 300);       // exactly at the report age
    reported("K2DEF", "20m", 301);       // too old
    reported("K2DEF", "40m", 30);
    reported("G4AAA", "40m", -5);        // 5 s ahead: still counts
    reported("F5ZZZ", "40m", -6);        // 6 s ahead: does not
    reported("JA1AA", "15m", 60, "FT4");
    reported("VK2AB", "160m", 60);

    const QList<BandReach> reach = bandReach(remote, kNow, seconds(300));
    const QList<BandReach> expected{{"40m", 2}, {"20m", 2}, {"160m", 1}, {"15m", 1}};
    EXPECT_EQ(reach, expected) << "ties from the longest wavelength down";

    EXPECT_EQ(bandReach(remote, kNow, seconds(60)), (QList<BandReach>{{"40m", 2}, {"160m", 1}, {"20m", 1}, {"15m", 1}}));
    EXPECT_TRUE(bandReach({}, kNow, seconds(300)).isEmpty());
}

TEST(BandReach, AStationInTwoModesCountsOnceEvenWhenOneReportIsTooOld)
{
    QHash<Key, Report> remote;
    remote.insert(station("K1ABC", "20m", "FT4"), Report{.time = secondsAgo(10), .snr = -1});
    remote.insert(station("K1ABC", "20m", "FT8"), Report{.time = secondsAgo(400), .snr = -1});
    EXPECT_EQ(bandReach(remote, kNow, seconds(300)), (QList<BandReach>{{"20m", 1}}));
    EXPECT_EQ(bandReach(remote, kNow, seconds(600)), (QList<BandReach>{{"20m", 1}}));
}

// The counts the store keeps up to date are always those of a walk of its reports, through
// reports that arrive, move on and age out, time that moves on (and once in a while back), a
// report age that changes and a feed that drops everything. Whole seconds, so that reports sit
// exactly on the edges of the window and the tolerance again and again.
TEST(BandReach, TheStoreKeepsTheCountsOfAWalkOfItsReportsUpToDate)
{
    std::mt19937 random(7);
    const auto below = [&random](int n) { return int(random() % unsigned(n)); };
    const char *calls[] = {"K1ABC", "W1XYZ", "K2DEF", "G4AAA", "F5ZZZ", "JA1AA", "VK2AB", "DL2XX"};
    const char *bands[] = {"20m", "40m", "15m"};
    const char *modes[] = {"FT8", "FT4"};
    const Milliseconds windows[] = {seconds(60), seconds(300), seconds(600)};

    MatchStore store;
    Timestamp now = kNow;
    int withReports = 0;
    for (int step = 0; step < 4000; ++step) {
        const int what = below(100);
        if (what < 60) {
            const Key key = station(calls[below(8)], bands[below(3)], modes[below(2)]);
            store.setRemote(key, Report{.time = now + seconds(below(720) - 700), .snr = -10});
        } else if (what < 70) {
            store.rows(now); // ages reports out
        } else if (what < 90) {
            now += seconds(below(30));
        } else if (what < 94) {
            now -= seconds(below(20));
        } else if (what < 98) {
            store.setRemoteWindow(windows[below(3)]);
        } else if (what < 99) {
            store.clearRemote();
        }
        const QList<BandReach> expected = bandReach(store.remote(), now, store.remoteWindow(), MatchStore::kFutureTolerance);
        ASSERT_EQ(store.bandReach(now), expected) << "step " << step;
        withReports += expected.isEmpty() ? 0 : 1;
    }
    EXPECT_GT(withReports, 2000) << "the walk had counts to compare";
}
