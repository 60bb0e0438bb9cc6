// The one-way views of the match table: who hears us that we do not hear, and the reverse.

#include "matching/MatchStore.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

QStringList listed(const QList<Key> &keys)
{
    QStringList names;
    for (const Key &key : keys)
        names.append(key.call + u' ' + key.band);
    return names;
}

} // namespace

TEST(OneWayViews, EachViewListsItsSideWithTheSameFreshnessRules)
{
    // The one store holds all the stations at once, so a station that lands in the wrong view
    // shows up as an extra name in one of the lists below.
    MatchStore store;
    const auto decoded = [&store](const char *call, const char *band, double age, bool cq = true) {
        store.setLocal(station(call, band), Report{.time = secondsAgo(age), .snr = -10, .isCQ = cq});
    };
    const auto reported = [&store](const char *call, const char *band, double age) {
        store.setRemote(station(call, band), Report{.time = secondsAgo(age), .snr = -12});
    };
    decoded("K1ABC", "20m", 5);   // heard by us only
    decoded("W1XYZ", "20m", 10);  // both ways
    reported("W1XYZ", "20m", 60);
    reported("G4AAA", "20m", 30); // hears us only
    // The band is part of the key, so these are two separate entries: the 20m one appears among
    // those we hear, the 40m one among those that hear us, and neither makes a two-way match.
    decoded("F5ZZZ", "20m", 15);  // both sides, but on different bands
    reported("F5ZZZ", "40m", 20);
    decoded("EA1BB", "20m", 20);  // its report is older than the report age
    reported("EA1BB", "20m", 301);
    reported("JA1CC", "20m", 400); // an old report alone: nowhere
    decoded("VK2AB", "20m", 46);  // decoded too long ago: pruned, so it only hears us
    reported("VK2AB", "20m", 40);

    EXPECT_EQ(listed(store.rows(kNow)), (QStringList{"W1XYZ 20m"}));
    EXPECT_EQ(listed(store.rows(kNow, {}, TableView::onlyTheyHear)), (QStringList{"F5ZZZ 40m", "G4AAA 20m", "VK2AB 20m"}))
        << "newest report first";
    EXPECT_EQ(listed(store.rows(kNow, {}, TableView::onlyYouHear)), (QStringList{"K1ABC 20m", "F5ZZZ 20m", "EA1BB 20m"}))
        << "newest decode first";

    // With 600 s the 400 s report of JA1CC counts and joins the list. The 301 s report of EA1BB
    // counts too, which makes that station two-way and takes it out of the onlyYouHear list.
    store.setRemoteWindow(seconds(600));
    EXPECT_EQ(listed(store.rows(kNow, {}, TableView::onlyTheyHear)),
              (QStringList{"F5ZZZ 40m", "G4AAA 20m", "VK2AB 20m", "JA1CC 20m"}))
        << "a longer report age brings the older report in";
    EXPECT_EQ(listed(store.rows(kNow, {}, TableView::onlyYouHear)), (QStringList{"K1ABC 20m", "F5ZZZ 20m"}));
}

TEST(OneWayViews, OnlyYouHearFollowsTheCallingFilterButAlwaysListsCallsToUs)
{
    MatchStore store;
    store.setCallingFilter(CallingFilter::cq);
    store.setLocal(station("K1ABC"), Report{.time = secondsAgo(5), .snr = -3, .isCQ = true});
    store.setLocal(station("W1XYZ"), Report{.time = secondsAgo(6), .snr = -1, .ending = "RR73"});
    store.setLocal(station("G4AAA"), Report{.time = secondsAgo(7), .snr = -20, .addressedToMe = true});
    // W1XYZ ended with RR73 and is no CQ, so the cq filter drops it. G4AAA is no CQ either, but
    // its message is addressed to us.
    EXPECT_EQ(callsOf(store.rows(kNow, {}, TableView::onlyYouHear)), (QStringList{"K1ABC", "G4AAA"}));

    // Ascending by our SNR puts -20 before -3, the reverse of the order by time, so the sort must
    // really have taken effect.
    store.setSort(MatchSort::you);
    store.setAscending(true);
    EXPECT_EQ(callsOf(store.rows(kNow, {}, TableView::onlyYouHear)), (QStringList{"G4AAA", "K1ABC"}));
}

TEST(OneWayViews, OnlyTheyHearSortsByTheReportAndLeavesTheOtherOrdersByTime)
{
    MatchStore store;
    store.setRemote(station("K1ABC"), Report{.time = secondsAgo(50), .snr = -3});
    store.setRemote(station("W1XYZ"), Report{.time = secondsAgo(10), .snr = -20});
    store.setRemote(station("G4AAA"), Report{.time = secondsAgo(30), .snr = std::nullopt});
    store.setSort(MatchSort::them);
    // Highest report first: -3, then -20. The report without an SNR goes last although it is newer
    // than the one of K1ABC.
    EXPECT_EQ(callsOf(store.rows(kNow, {}, TableView::onlyTheyHear)), (QStringList{"K1ABC", "W1XYZ", "G4AAA"}));
    // A margin needs both directions and these stations have reports only, so the order falls back
    // to the newest report: 10, 30, then 50 s ago.
    store.setSort(MatchSort::margin);
    EXPECT_EQ(callsOf(store.rows(kNow, {}, TableView::onlyTheyHear)), (QStringList{"W1XYZ", "G4AAA", "K1ABC"}))
        << "no margin without a decode";
}
