// Per band, the stations that reported hearing us.

#include "matching/BandReach.h"

#include "Stations.h"

#include "support/Printers.h"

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
