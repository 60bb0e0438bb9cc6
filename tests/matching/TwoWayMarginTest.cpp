// The two-way margin and the table order by it.

#include "matching/MatchStore.h"
#include "matching/TwoWayMargin.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

TEST(TwoWayMargin, TheWeakerDirectionAboveTheModesLimit)
{
    // The margin is the lower of the two SNRs minus the limit of the mode. For FT8, with -21, the
    // values -5 and -14 give -14 + 21 = 7; for FT4, with -17, the same values give 3. Either SNR
    // missing, or a mode without a limit, gives no margin.
    const struct {
        const char *name;
        const char *mode;
        std::optional<int> you;
        std::optional<int> them;
        std::optional<int> margin;
    } cases[] = {
        {"FT8: their report is the weaker side", "FT8", -5, -14, 7},
        {"FT8: our reception is the weaker side", "FT8", -18, 2, 3},
        {"FT8: exactly at the limit", "FT8", -21, -21, 0},
        {"FT8: below the limit", "FT8", -24, -10, -3},
        {"FT4 has a limit of -17 dB", "FT4", -5, -14, 3},
        {"FT4 below its limit", "FT4", -20, -10, -3},
        {"no report SNR", "FT8", -5, std::nullopt, std::nullopt},
        {"no local SNR", "FT4", std::nullopt, -5, std::nullopt},
        {"another mode has no limit", "JT65", -5, -5, std::nullopt},
        {"modes are compared exactly", "ft8", -5, -5, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TwoWayMargin::margin(QString::fromLatin1(c.mode), c.you, c.them), c.margin);
    }
}

TEST(TwoWayMargin, SortsLikeTheReportColumnsWithoutAMarginLast)
{
    MatchStore store;
    store.setSort(MatchSort::margin);
    const struct {
        Key key;
        double age;
        std::optional<int> you;
        double reportAge; // < 0: no report
        std::optional<int> them;
    } stations[] = {
        {station("K1ABC"), 10, -5, 60, -14},         // +7
        {station("W9XYZ", "20m", "FT4"), 20, -5, 60, -14}, // +3
        {station("F5ZZZ"), 5, -20, 60, 0},           // +1
        {station("G4AAA"), 15, -5, 60, std::nullopt}, // report without SNR
        {station("EA1BB"), 25, -1, 400, -1},          // report older than the window
        {station("JA1CC", "20m", "JT65"), 30, -1, 60, -1}, // no limit known
    };
    for (const auto &s : stations) {
        // True for EA1BB alone. Its 400 s report does not count yet, so the call to us is what
        // keeps it in the table, where it can be sorted among the rows without a margin.
        store.setLocal(s.key, Report{.time = secondsAgo(s.age), .snr = s.you, .addressedToMe = s.reportAge > 300});
        if (s.reportAge >= 0)
            store.setRemote(s.key, Report{.time = secondsAgo(s.reportAge), .snr = s.them});
    }
    // Without a margin, the newest decode first, as for the other orders.
    EXPECT_EQ(callsOf(store.rows(kNow)), (QStringList{"K1ABC", "W9XYZ", "F5ZZZ", "G4AAA", "EA1BB", "JA1CC"}));
    // Only the rows with a margin turn round, to +1, +3, +7. The other three stay last, still with
    // the newest decode first.
    store.setAscending(true);
    EXPECT_EQ(callsOf(store.rows(kNow)), (QStringList{"F5ZZZ", "W9XYZ", "K1ABC", "G4AAA", "EA1BB", "JA1CC"}));
    // The 400 s report of EA1BB now counts: -1 both ways on FT8 gives a margin of 20, the highest
    // of all.
    store.setRemoteWindow(seconds(600));
    store.setAscending(false);
    EXPECT_EQ(callsOf(store.rows(kNow)), (QStringList{"EA1BB", "K1ABC", "W9XYZ", "F5ZZZ", "G4AAA", "JA1CC"}))
        << "a longer report age lets the older report count";
}
