// Who reports hearing us, as the reach map shows it: the SNR scale, the choice of band and mode,
// the report age, and the summary line's figures.

#include "app/ReachMap.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// Builds sets of received reports, turns them into a reach at one fixed moment, and checks which
// stations are left and what the summary says of them. A report has to pass the age limits, the
// chosen band and mode, and the need for a locator; then one is kept per station and band. The
// entity and the two-way mark come from functions the test passes in, so no DXCC data or match
// table is needed here.
const Timestamp kNow = timestampFromMillis(1797402541934);
const Milliseconds kWindow = seconds(300);
// How far a report may lie ahead of our clock and still count, for clocks that disagree a little.
const Milliseconds kTolerance = seconds(5);

Timestamp secondsAgo(double s)
{
    // Rounded to whole milliseconds. A negative age gives a moment after kNow.
    return kNow - Milliseconds(qRound64(s * 1000));
}

struct Reported {
    const char *call;
    const char *band;
    const char *mode;
    const char *locator; // empty: none
    std::optional<int> snr;
    double age;
};

// The hash is keyed by call, band and mode, so one station in two modes gives two entries; an
// entry with the same three would replace the earlier one.
QHash<Key, Report> reports(std::initializer_list<Reported> list)
{
    QHash<Key, Report> remote;
    for (const Reported &r : list) {
        remote.insert(Key{r.call, r.band, r.mode},
                      Report{.time = secondsAgo(r.age), .snr = r.snr, .locator = Maidenhead::parse(QString::fromLatin1(r.locator))});
    }
    return remote;
}

// Entities by prefix letter, enough to tell stations of one country from another.
ReachEntity entityOf(const QString &call)
{
    if (call.startsWith(u'K') || call.startsWith(u'W'))
        return {291, "United States"};
    if (call.startsWith(u"JA"))
        return {339, "Japan"};
    if (call.startsWith(u"VK"))
        return {150, "Australia"};
    return {};
}

// Keeps the order of the stations, so the comparisons check that too. A QHash has no fixed order,
// so the order must come from reachOf; the expected lists run by call.
QStringList callsOf(const Reach &reach)
{
    QStringList calls;
    for (const ReachStation &station : reach.stations)
        calls.append(station.key.call + u' ' + station.key.band + u' ' + station.key.mode);
    return calls;
}

const auto kNoMatches = [](const Key &) { return false; };

} // namespace

TEST(Reach, SnrScaleHasFiveStepsWithTheirEdges)
{
    // Between the open ends a step is 5 dB wide: −19 to −15 is step 1 and −14 begins step 2. A
    // missing SNR gives −1, which is no step of the scale.
    const struct {
        std::optional<int> snr;
        int step;
    } cases[] = {{-30, 0}, {-20, 0}, {-19, 1}, {-15, 1}, {-14, 2}, {-10, 2}, {-9, 3},
                 {-5, 3},  {-4, 4},  {0, 4},   {25, 4},  {std::nullopt, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(snrStep(c.snr), c.step) << (c.snr ? std::to_string(*c.snr) : "none");
}

TEST(Reach, ChoosesTheBandAndModeWithinTheReportAge)
{
    const QHash<Key, Report> remote = reports({
        {"K1ABC", "20m", "FT8", "FN42", -10, 10},
        {"K1ABC", "20m", "FT4", "FN42", -3, 5},   // the same station in another mode, newer
        {"W1OLD", "20m", "FT8", "FN31", -12, 301}, // older than the report age
        {"JA1AA", "20m", "FT8", "PM95", -18, -5},  // 5 s ahead of us: still counts
        {"JA2BB", "20m", "FT8", "PM85", -18, -6},  // 6 s ahead: does not
        {"VK2AB", "40m", "FT8", "QF56", -20, 60},
        {"G4NOL", "20m", "FT8", "", -1, 10},       // no locator: cannot be placed
    });
    const std::optional<Maidenhead> own = Maidenhead::parse(u"JO62");
    const auto reach = [&](ReachQuery query) {
        return callsOf(reachOf(remote, kNow, kWindow, kTolerance, query, own, entityOf, kNoMatches));
    };

    EXPECT_EQ(reach({"20m", std::nullopt}), (QStringList{"JA1AA 20m FT8", "K1ABC 20m FT4"}))
        << "one dot per station and band, its newest report";
    // K1ABC's FT8 report, 10 s old, is back although the FT4 one is newer: the mode must be chosen
    // before the newest report is.
    EXPECT_EQ(reach({"20m", "FT8"}), (QStringList{"JA1AA 20m FT8", "K1ABC 20m FT8"}));
    EXPECT_EQ(reach({"40m", std::nullopt}), (QStringList{"VK2AB 40m FT8"}));
    EXPECT_EQ(reach({std::nullopt, std::nullopt}), (QStringList{"JA1AA 20m FT8", "K1ABC 20m FT4", "VK2AB 40m FT8"}));
    EXPECT_TRUE(reach({"15m", std::nullopt}).isEmpty());

    // A longer report age brings the older one back.
    const Reach longer = reachOf(remote, kNow, seconds(600), kTolerance, {"20m", "FT8"}, own, entityOf, kNoMatches);
    // At 600 s the report of W1OLD, 301 s old, counts again. JA2BB stays out, as a longer report
    // age does not widen the 5 s allowed ahead.
    EXPECT_EQ(callsOf(longer), (QStringList{"JA1AA 20m FT8", "K1ABC 20m FT8", "W1OLD 20m FT8"}));
}

TEST(Reach, SummaryCountsStationsEntitiesTheFarthestAndTheMedian)
{
    const QHash<Key, Report> remote = reports({
        {"K1ABC", "20m", "FT8", "FN42", -12, 10},
        {"W1XYZ", "20m", "FT8", "FN31", -8, 20},
        {"JA1AA", "20m", "FT8", "PM95", -21, 30},
        {"VK2AB", "20m", "FT8", "QF56", std::nullopt, 40}, // no SNR: not in the median
        {"OH1XX", "20m", "FT8", "KP20", -2, 50},           // no entity
    });
    const std::optional<Maidenhead> own = Maidenhead::parse(u"JO62");
    const auto isMatch = [](const Key &key) { return key.call == u"W1XYZ"; };
    const Reach reach = reachOf(remote, kNow, kWindow, kTolerance, {"20m", std::nullopt}, own, entityOf, isMatch);

    EXPECT_EQ(reach.summary.stations, 5);
    // K1ABC and W1XYZ share entity 291, Japan and Australia make it three, and OH1XX without an
    // entity adds none.
    EXPECT_EQ(reach.summary.entities, 3);
    ASSERT_TRUE(reach.summary.farthest);
    // The farthest is an index into the stations of this same reach. VK2AB has no SNR and can
    // still be the farthest.
    const ReachStation &far = reach.stations[*reach.summary.farthest];
    EXPECT_EQ(far.key.call, u"VK2AB");
    EXPECT_NEAR(far.path->km, own->path(*Maidenhead::parse(u"QF56")).km, 1e-9);
    ASSERT_TRUE(reach.summary.medianSnr);
    EXPECT_DOUBLE_EQ(*reach.summary.medianSnr, -10.0) << "the two middle of −21 −12 −8 −2";

    for (const ReachStation &station : reach.stations) {
        SCOPED_TRACE(station.key.call.toStdString());
        EXPECT_EQ(station.twoWay, station.key.call == u"W1XYZ");
        EXPECT_EQ(station.entity.id, entityOf(station.key.call).id);
    }
    const auto k1abc = std::find_if(reach.stations.cbegin(), reach.stations.cend(),
                                    [](const ReachStation &s) { return s.key.call == u"K1ABC"; });
    // Checked before the iterator is used, because the end points at no station.
    ASSERT_NE(k1abc, reach.stations.cend());
    EXPECT_EQ(k1abc->age, seconds(10));
    EXPECT_EQ(k1abc->snr, -12);
    EXPECT_EQ(k1abc->locator.code(), u"FN42");

    // An odd count has its middle value; without the own locator there is no farthest.
    const Reach three = reachOf(reports({{"K1ABC", "20m", "FT8", "FN42", -12, 10},
                                         {"W1XYZ", "20m", "FT8", "FN31", -8, 20},
                                         {"JA1AA", "20m", "FT8", "PM95", -21, 30}}),
                                kNow, kWindow, kTolerance, {}, std::nullopt, entityOf, kNoMatches);
    // The middle of −21 −12 −8. The empty query takes all bands and modes, and a missing median
    // would become 0 and fail here.
    EXPECT_DOUBLE_EQ(three.summary.medianSnr.value_or(0), -12.0);
    EXPECT_FALSE(three.summary.farthest);
    EXPECT_FALSE(three.stations.first().path);

    // Without reports the counts are 0, but the farthest and the median are absent: a median of 0
    // would read as a real SNR.
    const Reach none = reachOf({}, kNow, kWindow, kTolerance, {}, own, entityOf, kNoMatches);
    EXPECT_EQ(none.summary.stations, 0);
    EXPECT_EQ(none.summary.entities, 0);
    EXPECT_FALSE(none.summary.farthest);
    EXPECT_FALSE(none.summary.medianSnr);
}
