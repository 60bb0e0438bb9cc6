// What a repaint needs between two refreshes of a row: nothing, the report cells, or the row.

#include "app/RowChange.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel;

namespace {

// Compares a row before and after one change and checks what a repaint needs. The base row has a
// decode and a report of known age; moving the row's own moment on makes both older without
// touching their times. An age matters only when one that is shown reaches another whole second,
// while a change in what the row says outweighs the ages.
const Timestamp kAt = timestampFromMillis(1797402541934);

MatchRow matchRow()
{
    MatchRow row;
    row.key = Key{"K1ABC", "20m", "FT8"};
    row.at = kAt;
    row.local = Report{.time = kAt - Milliseconds(12'800), .snr = -10, .isCQ = true, .locator = Maidenhead::parse(u"FN42")};
    row.remote = Report{.time = kAt - Milliseconds(20'940), .snr = -7, .locator = Maidenhead::parse(u"FN42AB")};
    row.margin = 11;
    row.dx = std::make_shared<const StationDX>();
    row.locator = Maidenhead::parse(u"FN42AB");
    row.distanceKm = 6000;
    return row;
}

} // namespace

TEST(RowChange, TellsTheAgesFromTheFacts)
{
    using Change = std::function<void(MatchRow &)>;
    // The report's 20.94 s become 20.99 s after 50 ms and 21.006 s after 66 ms, so only the second
    // step shows a new age.
    const auto later = [](int millis) { return [millis](MatchRow &r) { r.at += Milliseconds(millis); }; };
    // With the report gone the decode's age decides: 12.8 s plus 150 ms is 12.95 s, plus 210 ms
    // 13.01 s.
    const auto receiveOnly = [](MatchRow &r) {
        r.remote.reset();
        r.margin.reset();
    };
    const auto notHeard = [](MatchRow &r) { r.heard = false; };
    // The report is set to exactly 20 s so that 210 ms leave it at 20.21 s. From 20.94 s it would
    // pass 21 s and change an age that is shown.
    const auto notHeardFreshReport = [](MatchRow &r) {
        r.heard = false;
        r.remote->time = r.at - seconds(20);
    };
    struct Case {
        const char *name;
        Change both; // the row before and after
        Change change;
        RowChange expected;
    };
    // The decode is 12.8 s old, the report 20.94 s.
    const Case cases[] = {
        {"a moment later, within the same seconds", {}, later(50), RowChange::none},
        {"the report's age reaches the next second", {}, later(66), RowChange::ages},
        {"the decode's age reaches the next second", receiveOnly, later(210), RowChange::ages},
        {"a receive-only row a moment later", receiveOnly, later(150), RowChange::none},
        {"the decode of a station we do not hear is not shown", notHeardFreshReport, later(210), RowChange::none},
        {"a second later", {}, later(1000), RowChange::ages},
        {"no longer decoded", {}, notHeard, RowChange::facts},
        {"a new report", {}, [](MatchRow &r) { r.remote->snr = -3; }, RowChange::facts},
        {"the report left the report age", {}, receiveOnly, RowChange::facts},
        {"another colour", {}, [](MatchRow &r) { r.style = MatchRowStyle::green; }, RowChange::facts},
        {"a new distance", {}, [](MatchRow &r) { r.distanceKm = 6100; }, RowChange::facts},
        {"a new locator", {}, [](MatchRow &r) { r.locator = Maidenhead::parse(u"FN43"); }, RowChange::facts},
        {"a new mark", {}, [](MatchRow &r) { r.activity = Activity::pota; }, RowChange::facts},
        {"other DXCC facts", {}, [](MatchRow &r) { r.dx = std::make_shared<const StationDX>(); }, RowChange::facts},
    };
    for (const Case &c : cases) {
        MatchRow before = matchRow();
        // An empty std::function throws when called, and many cases have no first step.
        if (c.both)
            c.both(before);
        // The copy shares its DXCC record with the row before. The last case puts in another
        // record, equally empty, and still expects facts.
        MatchRow after = before;
        c.change(after);
        EXPECT_EQ(rowChange(before, after), c.expected) << c.name;
    }
}
