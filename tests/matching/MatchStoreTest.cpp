/*
 * Checks the store that joins local decodes with remote reception reports under the same key and
 * lists the keys worth showing. Reports are filed through setLocal and setRemote, which keep the
 * newest one for each key, and setLocal also notes when an activator was heard. A call of rows
 * then prunes the maps by age, selects by filter, report window and switches, and sorts. The tests
 * give ages relative to one fixed time and pass that time to rows, so limits can be met to the
 * millisecond.
 */
#include "matching/MatchStore.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The default strength is for tests in which only the time matters; passing nullopt makes a report
// without SNR.
Report decodeAt(Timestamp time, std::optional<int> snr = -10)
{
    return Report{.time = time, .snr = snr};
}

std::optional<Maidenhead> grid(const char *code)
{
    return Maidenhead::parse(QString::fromLatin1(code));
}

} // namespace

TEST(MatchStore, StartsEmptyWithTheDefaultSettings)
{
    const MatchStore store;
    EXPECT_EQ(store.sort(), MatchSort::recent);
    EXPECT_FALSE(store.ascending());
    EXPECT_EQ(store.callingFilter(), CallingFilter::all);
    EXPECT_FALSE(store.showNewCountryWithoutRemote());
    EXPECT_FALSE(store.showNewBandWithoutRemote());
    EXPECT_FALSE(store.showPOTASOTAWithoutRemote());
    EXPECT_EQ(store.remoteWindow(), seconds(300));
    EXPECT_TRUE(store.local().isEmpty() && store.remote().isEmpty());
    EXPECT_TRUE(store.potaHeard().isEmpty() && store.sotaHeard().isEmpty());
}

TEST(MatchStore, SetLocalKeepsTheNewestReportAndTheLatestActivatorTimes)
{
    const Key k = station("K1ABC");
    MatchStore store;
    store.setLocal(k, Report{.time = secondsAgo(10), .snr = -7, .isCQ = true, .locator = grid("FN42")});

    // Ten seconds older than the stored decode, but the first to carry the activator flags. The
    // report map and the heard times are updated independently of each other.
    Report older{.time = secondsAgo(20), .snr = -1, .isPOTA = true, .isSOTA = true};
    store.setLocal(k, older);
    EXPECT_EQ(store.local().value(k).snr, -7) << "an older report never replaces the stored one";
    EXPECT_EQ(store.potaHeard().value(k), secondsAgo(20)) << "but it still counts as heard calling";
    EXPECT_EQ(store.sotaHeard().value(k), secondsAgo(20));

    // Replacement needs a strictly later time, so of two reports from the same moment the first
    // one filed stays.
    store.setLocal(k, Report{.time = secondsAgo(10), .snr = -3});
    EXPECT_EQ(store.local().value(k).snr, -7) << "an equally old report does not replace it either";

    // 30 s ago lies before the 20 s already noted, so the heard time stays where it is.
    store.setLocal(k, Report{.time = secondsAgo(30), .snr = -3, .isPOTA = true});
    EXPECT_EQ(store.potaHeard().value(k), secondsAgo(20)) << "activator times only move forward";

    store.setLocal(k, Report{.time = secondsAgo(5), .snr = -2, .isPOTA = true});
    EXPECT_EQ(store.local().value(k).snr, -2);
    // The newer report replaces the old one as a whole; the CQ flag is not merged in from the
    // report before it.
    EXPECT_FALSE(store.local().value(k).isCQ);
    EXPECT_EQ(store.potaHeard().value(k), secondsAgo(5));
    // The last report carried no SOTA flag, and that leaves the earlier time alone rather than
    // erasing it.
    EXPECT_EQ(store.sotaHeard().value(k), secondsAgo(20));

    // Unlike setLocal, the direct setter may move the time back, here from 5 s to 40 s ago.
    store.setPOTAHeard(k, secondsAgo(40));
    EXPECT_EQ(store.potaHeard().value(k), secondsAgo(40)) << "set as given";
}

TEST(MatchStore, CarriesTheGridOverToTheNextMessagesFor45Seconds)
{
    struct Case {
        const char *name;
        double after;
        const char *ownGrid;
        const char *stored;
    };
    // The limit is the gap between the two decodes, not their age: with 45 the second is dated 15
    // s ago and inherits the grid, and one millisecond more loses it. The whole message is still
    // filed in either case.
    const Case cases[] = {
        {"30 s later", 30, nullptr, "FN42"},
        {"45 s later", 45, nullptr, "FN42"},
        {"45.001 s later", 45.001, nullptr, nullptr},
        {"50 s later", 50, nullptr, nullptr},
        {"a grid of its own wins", 30, "FN31", "FN31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Key k = station("K1ABC");
        MatchStore store;
        store.setLocal(k, Report{.time = secondsAgo(60), .snr = -9, .isCQ = true, .locator = grid("FN42")});
        // rows is not called in this test, so the first decode, 60 s old, is still there to take
        // the grid from.
        store.setLocal(k, Report{.time = secondsAgo(60 - c.after), .snr = -9,
                                 .locator = c.ownGrid ? grid(c.ownGrid) : std::nullopt});
        const Report stored = store.local().value(k);
        EXPECT_EQ(stored.time, secondsAgo(60 - c.after));
        EXPECT_EQ(stored.locator, c.stored ? grid(c.stored) : std::nullopt);
    }
}

TEST(MatchStore, SetRemoteKeepsTheNewestReport)
{
    const Key k = station("K1ABC");
    MatchStore store;
    store.setRemote(k, decodeAt(secondsAgo(100), -12));
    store.setRemote(k, decodeAt(secondsAgo(200), -1));
    // As old as the stored report and stronger, yet not filed: strength plays no part in the
    // choice.
    store.setRemote(k, decodeAt(secondsAgo(100), -2));
    EXPECT_EQ(store.remote().value(k).snr, -12);
    // A newer report without SNR wins too, and clears the strength instead of keeping the old -12.
    store.setRemote(k, decodeAt(secondsAgo(50), std::nullopt));
    EXPECT_EQ(store.remote().value(k).snr, std::nullopt);
    EXPECT_EQ(store.remote().value(k).time, secondsAgo(50));
}

TEST(MatchStore, RowsPruneEachMapAtItsAgeLimit)
{
    enum class Map { local, remote, pota, sota };
    struct Case {
        const char *name;
        Map map;
        double age; // seconds; negative lies in the future
        bool kept;
    };
    // The limits themselves are included: 45 s for local, 600 s for remote and 300 s for both
    // activator maps. All of them accept up to 5 s ahead of now and drop what lies further ahead.
    const Case cases[] = {
        {"local 45 s", Map::local, 45, true},
        {"local 46 s", Map::local, 46, false},
        {"local 5 s ahead", Map::local, -5, true},
        {"local 6 s ahead", Map::local, -6, false},
        {"remote 599 s", Map::remote, 599, true},
        {"remote 600 s", Map::remote, 600, true},
        {"remote 601 s", Map::remote, 601, false},
        {"remote 5 s ahead", Map::remote, -5, true},
        {"remote 5.001 s ahead", Map::remote, -5.001, false},
        {"POTA 300 s", Map::pota, 300, true},
        {"POTA 301 s", Map::pota, 301, false},
        {"POTA 6 s ahead", Map::pota, -6, false},
        {"SOTA 300 s", Map::sota, 300, true},
        {"SOTA 301 s", Map::sota, 301, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Key k = station("K1ABC");
        MatchStore store;
        switch (c.map) {
        case Map::local:
            store.setLocal(k, decodeAt(secondsAgo(c.age)));
            break;
        case Map::remote:
            store.setRemote(k, decodeAt(secondsAgo(c.age)));
            break;
        case Map::pota:
            store.setPOTAHeard(k, secondsAgo(c.age));
            break;
        case Map::sota:
            // The SOTA time is filed by way of a decode here. At 300 s that decode is far past its
            // own 45 s limit, yet the heard time must remain, so the two are pruned apart.
            store.setLocal(k, Report{.time = secondsAgo(c.age), .snr = 0, .isSOTA = true});
            break;
        }
        // Filing does not apply the age limits; they take effect with this call, whose result is
        // not needed.
        store.rows(kNow);
        const bool kept = c.map == Map::local ? store.local().contains(k)
                        : c.map == Map::remote ? store.remote().contains(k)
                        : c.map == Map::pota   ? store.potaHeard().contains(k)
                                               : store.sotaHeard().contains(k);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(MatchStore, ALocalReportOlderThan45SecondsLeavesTheTableEvenWithAFreshRemoteReport)
{
    const Key k = station("K1ABC");
    MatchStore store;
    store.setLocal(k, decodeAt(secondsAgo(46)));
    store.setRemote(k, decodeAt(secondsAgo(1)));
    // The listing starts from the local decodes, so a remote report alone makes no row, though it
    // stays stored for a later decode.
    EXPECT_TRUE(store.rows(kNow).isEmpty());
    EXPECT_TRUE(store.remote().contains(k));
}

TEST(MatchStore, RowsSelectMatchesAndTheAllowedExceptions)
{
    // The defaults describe the plainest situation, so each case names just what differs from it.
    // Fields left out of shown and asksNeeded therefore mean a hidden row and no question asked.
    struct Case {
        const char *name;
        Report local;
        std::optional<double> remoteAge = {}; // seconds
        CallingFilter filter = CallingFilter::all;
        seconds window = seconds(300);
        bool showActivators = false;
        bool showNewCountry = false;
        bool showNewBand = false;
        Needed need = Needed::none;
        bool shown = false;
        // Whether rows has to ask the callback what the station is needed for. It is not asked
        // when the filter has hidden the decode, when the station calls us, or when the activator
        // switch already shows it; a plain match is asked about although it is shown anyway.
        bool asksNeeded = false;
    };
    // Recent enough that age never removes the decode, so the outcome depends on the selection
    // rules alone.
    const Timestamp t = secondsAgo(10);
    const Case cases[] = {
        {.name = "no remote report", .local = {.time = t, .snr = -5}, .asksNeeded = true},
        {.name = "fresh remote report", .local = {.time = t, .snr = -5}, .remoteAge = 60, .shown = true,
         .asksNeeded = true},
        {.name = "remote report at the window", .local = {.time = t, .snr = -5}, .remoteAge = 300, .shown = true,
         .asksNeeded = true},
        {.name = "remote report 400 s old, window 300", .local = {.time = t, .snr = -5}, .remoteAge = 400,
         .asksNeeded = true},
        {.name = "remote report 400 s old, window 600", .local = {.time = t, .snr = -5}, .remoteAge = 400,
         .window = seconds(600), .shown = true, .asksNeeded = true},
        {.name = "remote report 5 s ahead", .local = {.time = t, .snr = -5}, .remoteAge = -5, .shown = true,
         .asksNeeded = true},
        {.name = "calling us without remote, filter cq", .local = {.time = t, .snr = -5, .addressedToMe = true},
         .filter = CallingFilter::cq, .shown = true},
        {.name = "filter cq hides a non-CQ match", .local = {.time = t, .snr = -5}, .remoteAge = 60,
         .filter = CallingFilter::cq},
        {.name = "filter cq shows a CQ match", .local = {.time = t, .snr = -5, .isCQ = true}, .remoteAge = 60,
         .filter = CallingFilter::cq, .shown = true, .asksNeeded = true},
        {.name = "filter cq or ending shows an RR73 match", .local = {.time = t, .snr = -5, .ending = "RR73"},
         .remoteAge = 60, .filter = CallingFilter::cqOrEnding, .shown = true, .asksNeeded = true},
        {.name = "POTA activator shown without remote",
         .local = {.time = t, .snr = -5, .isCQ = true, .isPOTA = true}, .showActivators = true, .shown = true},
        {.name = "SOTA activator shown without remote",
         .local = {.time = t, .snr = -5, .isCQ = true, .isSOTA = true}, .showActivators = true, .shown = true},
        {.name = "POTA activator hidden by filter ending",
         .local = {.time = t, .snr = -5, .isCQ = true, .isPOTA = true}, .filter = CallingFilter::ending,
         .showActivators = true},
        {.name = "POTA activator without the switch",
         .local = {.time = t, .snr = -5, .isCQ = true, .isPOTA = true}, .asksNeeded = true},
        {.name = "new country shown", .local = {.time = t, .snr = -5}, .showNewCountry = true, .need = Needed::newCountry,
         .shown = true, .asksNeeded = true},
        {.name = "new country with only the band switch", .local = {.time = t, .snr = -5}, .showNewBand = true,
         .need = Needed::newCountry, .asksNeeded = true},
        {.name = "new band shown", .local = {.time = t, .snr = -5}, .showNewBand = true, .need = Needed::newBand, .shown = true,
         .asksNeeded = true},
        {.name = "new band with only the country switch", .local = {.time = t, .snr = -5}, .showNewCountry = true,
         .need = Needed::newBand, .asksNeeded = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Key k = station("K1ABC");
        MatchStore store;
        store.setCallingFilter(c.filter);
        store.setRemoteWindow(c.window);
        store.setShowPOTASOTAWithoutRemote(c.showActivators);
        store.setShowNewCountryWithoutRemote(c.showNewCountry);
        store.setShowNewBandWithoutRemote(c.showNewBand);
        store.setLocal(k, c.local);
        if (c.remoteAge)
            store.setRemote(k, decodeAt(secondsAgo(*c.remoteAge)));

        QList<Key> asked;
        // Records each question as well as answering it, which lets the test check that a station
        // is asked about once at most.
        const QList<Key> rows = store.rows(kNow, [&](const Key &key) {
            asked.append(key);
            return c.need;
        });
        EXPECT_EQ(rows, c.shown ? QList<Key>{k} : QList<Key>{});
        EXPECT_EQ(asked, c.asksNeeded ? QList<Key>{k} : QList<Key>{});
        if (c.remoteAge) {
            // A report 400 s old is outside the 300 s window but within the 600 s lifetime. It has
            // to survive, since widening the window to 600 s makes it match again.
            EXPECT_TRUE(store.remote().contains(k)) << "the report window never prunes";
        }
    }
}

TEST(MatchStore, MatchingRemoteHonoursTheReportWindow)
{
    const Key k = station("K1ABC");
    MatchStore store;
    EXPECT_EQ(store.matchingRemote(k, kNow), nullptr);
    store.setRemote(k, decodeAt(secondsAgo(120), -14));
    store.setRemoteWindow(seconds(120));
    // Ends the test on a null pointer, as the next line reads through it.
    ASSERT_NE(store.matchingRemote(k, kNow), nullptr);
    EXPECT_EQ(store.matchingRemote(k, kNow)->snr, -14);
    // The window includes its end: 120 s still matches, 120.001 s does not. The report stays
    // stored, it is just no longer returned.
    EXPECT_EQ(store.matchingRemote(k, kNow + Milliseconds(1)), nullptr);
}

TEST(MatchStore, RowsSortBySnrThenNewestThenKey)
{
    struct Station {
        const char *call;
        double age;
        std::optional<int> localSnr;
        bool hasRemote;
        std::optional<int> remoteSnr;
    };
    // DL1ABC is listed only because it calls us; G4AAA's reception report carries no SNR.
    const Station stations[] = {
        {"K1ABC", 10, -5, true, -12},
        {"W9XYZ", 20, 3, true, -3},
        {"DL1ABC", 5, -15, false, std::nullopt},
        {"G4AAA", 20, -5, true, std::nullopt},
        {"F5ZZZ", 20, -5, true, -12},
    };
    struct Case {
        const char *name;
        MatchSort sort;
        bool ascending;
        QStringList order;
    };
    // The direction turns the SNR order alone. For "you", K1ABC, F5ZZZ and G4AAA tie at -5 both
    // ways: K1ABC is first as the newest at 10 s, and the other two, both 20 s old, follow by
    // call. For "them", stations without an SNR come last in either direction, DL1ABC (5 s) before
    // G4AAA (20 s).
    const Case cases[] = {
        {"recent", MatchSort::recent, false, {"DL1ABC", "K1ABC", "F5ZZZ", "G4AAA", "W9XYZ"}},
        {"recent ignores the direction", MatchSort::recent, true, {"DL1ABC", "K1ABC", "F5ZZZ", "G4AAA", "W9XYZ"}},
        {"you, strongest first", MatchSort::you, false, {"W9XYZ", "K1ABC", "F5ZZZ", "G4AAA", "DL1ABC"}},
        {"you, weakest first", MatchSort::you, true, {"DL1ABC", "K1ABC", "F5ZZZ", "G4AAA", "W9XYZ"}},
        {"them, strongest first", MatchSort::them, false, {"W9XYZ", "K1ABC", "F5ZZZ", "DL1ABC", "G4AAA"}},
        {"them, weakest first, no SNR still last", MatchSort::them, true,
         {"K1ABC", "F5ZZZ", "W9XYZ", "DL1ABC", "G4AAA"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MatchStore store;
        store.setSort(c.sort);
        store.setAscending(c.ascending);
        for (const Station &s : stations) {
            const Key k = station(s.call);
            // A station without a remote report would not be listed at all, so it is made to call
            // us.
            store.setLocal(k, Report{.time = secondsAgo(s.age), .snr = s.localSnr, .addressedToMe = !s.hasRemote});
            if (s.hasRemote)
                store.setRemote(k, decodeAt(secondsAgo(100), s.remoteSnr));
        }
        EXPECT_EQ(callsOf(store.rows(kNow)), c.order);
    }
}

TEST(MatchStore, EqualTimesAndCallsAreOrderedByBandThenMode)
{
    // Filed out of order, so the expected order cannot come from the order of insertion.
    const Key keys[] = {station("K1ABC", "20m", "FT8"), station("K1ABC", "15m", "FT8"),
                        station("K1ABC", "20m", "FT4"), station("AA1AA", "40m", "FT8")};
    MatchStore store;
    for (const Key &k : keys) {
        store.setLocal(k, decodeAt(secondsAgo(15)));
        store.setRemote(k, decodeAt(secondsAgo(30)));
    }
    // The call decides first, which puts AA1AA on 40m at the top; then 15m comes before 20m, and
    // on 20m FT4 before FT8.
    const QList<Key> expected{keys[3], keys[1], keys[2], keys[0]};
    EXPECT_EQ(store.rows(kNow), expected);
}

TEST(MatchStore, OtherPartsEmptyTheMapsDirectly)
{
    const Key a = station("K1ABC");
    const Key b = station("W9XYZ");
    MatchStore store;
    for (const Key &k : {a, b}) {
        // One decode with both flags fills the local map and both activator maps at once.
        store.setLocal(k, Report{.time = secondsAgo(10), .snr = -5, .isPOTA = true, .isSOTA = true});
        store.setRemote(k, decodeAt(secondsAgo(10)));
    }
    store.removeLocal(a);
    // Comparing the list of keys works because one key is left; the hash gives no fixed order for
    // more.
    EXPECT_EQ(store.local().keys(), QList<Key>{b});
    store.clearLocal();
    store.clearPOTAHeard();
    store.clearSOTAHeard();
    EXPECT_TRUE(store.local().isEmpty() && store.potaHeard().isEmpty() && store.sotaHeard().isEmpty());
    // Emptying the local side leaves the remote reports of both stations, also that of the one
    // removed by name.
    EXPECT_EQ(store.remote().size(), 2);
    store.clearRemote();
    EXPECT_TRUE(store.remote().isEmpty());
}

TEST(MatchStore, NamesTheDecodedStationsWhoseReportWasFiledUntilTheNextRows)
{
    // The table remakes only these stations' rows between two full refreshes: a report that is
    // filed for a decoded station must be named, and nothing else may count as a change.
    const Key decoded = station("K1ABC");
    const Key undecoded = station("W9XYZ");
    MatchStore store;
    store.setLocal(decoded, decodeAt(secondsAgo(10)));
    // Taken after the decode is filed, so that the comparisons below see only what happens from
    // here on.
    const quint64 changes = store.changesOfDecoded();

    // Filed as well, but not named: without a decode there is no row to remake.
    store.setRemote(undecoded, decodeAt(secondsAgo(5)));
    store.setRemote(decoded, decodeAt(secondsAgo(5)));
    store.setRemote(decoded, decodeAt(secondsAgo(6))); // older: not filed
    store.setRemote(decoded, decodeAt(secondsAgo(5))); // as old: not filed
    store.setRemote(decoded, decodeAt(secondsAgo(2)));
    // Named once for each report filed, at 5 s and at 2 s, so a station can appear twice. Reading
    // the list this way does not empty it.
    EXPECT_EQ(store.reportedDecoded(), (QList<Key>{decoded, decoded}));
    EXPECT_EQ(store.changesOfDecoded(), changes) << "reports are named, not counted";

    // Hands the names over and leaves the list empty, so each is dealt with once.
    EXPECT_EQ(store.takeReportedDecoded(), (QList<Key>{decoded, decoded}));
    EXPECT_TRUE(store.reportedDecoded().isEmpty());
    // Puts a name back on the list, as otherwise it would already be empty before rows is called.
    store.setRemote(decoded, decodeAt(secondsAgo(1)));
    store.rows(secondsAgo(0));
    EXPECT_TRUE(store.reportedDecoded().isEmpty()) << "the full listing takes everything into account";
    // Compared with "greater" because what matters is that the count has moved since it was read,
    // not by how much.
    EXPECT_GT(store.changesOfDecoded(), changes);
}
