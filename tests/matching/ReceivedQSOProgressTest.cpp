/*
 * Feeds sequences of decodes to ReceivedQSOProgress and checks at which decode a QSO counts as
 * completed. A report, or an RRR, addressed to us opens an exchange for the sending station; a
 * later RR73 or 73 from it within 180 s completes the QSO and removes the exchange. Other newer
 * messages from that station cancel it. The object keeps its exchanges between calls, so the order
 * of the steps matters, and each sequence starts with a fresh one.
 */
#include "matching/ReceivedQSOProgress.h"

#include "Stations.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// One decode of the sequence; messages are sent by K1ABC to us (DL1ABC) unless noted.
struct Step {
    // Steps are observed in list order, not sorted by this value, so a smaller number after a
    // larger one stands for a replayed decode.
    double at; // seconds after the start of the sequence
    const char *text;
    bool toMe = true;
    // The expected result of observe for this step. observeAt does not read it; the calling test
    // compares it.
    bool completes = false;
    const char *from = "K1ABC";
};

bool observeAt(ReceivedQSOProgress &progress, const Step &step)
{
    const Timestamp start = secondsAgo(600);
    // Rounded to whole milliseconds, so 180.001 becomes 180001 ms, the first step past the 180 s
    // limit.
    const Decode decode(start + Milliseconds(qRound64(step.at * 1000)), -10, QStringLiteral("FT8"),
                        QString::fromUtf8(step.text));
    return progress.observe(station(step.from), decode, step.toMe);
}

} // namespace

TEST(ReceivedQSOProgress, ReportThen73FromTheSameStationCompletesTheQSO)
{
    struct Case {
        const char *name;
        std::vector<Step> steps;
        bool exchangeLeft = false; // K1ABC still has an exchange in progress at the end
    };
    // Times are chosen so that a wrong rule changes the outcome. In the replay of an older report,
    // RR73 at 270 comes 170 s after the report at 100 but 220 s after the replay at 50, so it
    // completes only if the exchange kept its newer time. Likewise RR73 at 340 relies on the
    // second report at 170, as the first is far too old by then.
    const Case cases[] = {
        {"report then RR73", {{0, "DL1ABC K1ABC -12"}, {30, "DL1ABC K1ABC RR73", true, true}}},
        {"R-05 then 73", {{0, "DL1ABC K1ABC R-05"}, {15, "DL1ABC K1ABC 73", true, true}}},
        {"RRR then 73", {{0, "DL1ABC K1ABC RRR"}, {15, "DL1ABC K1ABC 73", true, true}}},
        {"lower-case R+05 then rr73", {{0, "dl1abc k1abc r+05"}, {15, "dl1abc  k1abc\trr73", true, true}}},
        {"RR73 alone", {{0, "DL1ABC K1ABC RR73"}}},
        {"report left open", {{0, "DL1ABC K1ABC -12"}}, true},
        {"a CQ in between", {{0, "DL1ABC K1ABC -12"}, {15, "CQ K1ABC FN42", false}, {30, "DL1ABC K1ABC RR73"}}},
        {"a call to someone else in between",
         {{0, "DL1ABC K1ABC -12"}, {15, "W9XYZ K1ABC -08", false}, {30, "DL1ABC K1ABC RR73"}}},
        {"four words to us cancel",
         {{0, "DL1ABC K1ABC -12"}, {15, "DL1ABC K1ABC R-05 73"}, {30, "DL1ABC K1ABC RR73"}}},
        {"a typographic minus is no report",
         {{0, "DL1ABC K1ABC -12"}, {15, "DL1ABC K1ABC \u221205"}, {30, "DL1ABC K1ABC RR73"}}},
        {"a one-digit report is no report", {{0, "DL1ABC K1ABC -5"}, {15, "DL1ABC K1ABC RR73"}}},
        {"RR73 exactly 180 s later", {{0, "DL1ABC K1ABC -12"}, {180, "DL1ABC K1ABC RR73", true, true}}},
        {"RR73 beyond 180 s", {{0, "DL1ABC K1ABC -12"}, {180.001, "DL1ABC K1ABC RR73"}}},
        {"RR73 at the same time as the report", {{0, "DL1ABC K1ABC -12"}, {0, "DL1ABC K1ABC RR73"}}, true},
        {"same-time RR73 leaves the exchange for a later one",
         {{0, "DL1ABC K1ABC -12"}, {0, "DL1ABC K1ABC RR73"}, {15, "DL1ABC K1ABC RR73", true, true}}},
        {"a later report keeps the exchange alive",
         {{0, "DL1ABC K1ABC -12"}, {170, "DL1ABC K1ABC R-12"}, {340, "DL1ABC K1ABC RR73", true, true}}},
        {"a replayed older report does not move the exchange back",
         {{100, "DL1ABC K1ABC -12"}, {50, "DL1ABC K1ABC -12"}, {270, "DL1ABC K1ABC RR73", true, true}}},
        {"a replayed older CQ does not cancel",
         {{100, "DL1ABC K1ABC -12"}, {50, "CQ K1ABC FN42", false}, {130, "DL1ABC K1ABC RR73", true, true}}},
        {"another station's CQ does not cancel",
         {{0, "DL1ABC K1ABC -12"}, {15, "CQ W9XYZ EN52", false, false, "W9XYZ"}, {30, "DL1ABC K1ABC RR73", true, true}}},
        {"RR73 to someone else cancels", {{0, "DL1ABC K1ABC -12"}, {15, "W9XYZ K1ABC RR73", false}}},
        {"a report not addressed to us starts nothing", {{0, "W9XYZ K1ABC -12", false}, {15, "DL1ABC K1ABC RR73"}}},
        {"a decode 181 s later of any station ages the exchange out",
         {{0, "DL1ABC K1ABC -12"}, {181, "CQ W9XYZ EN52", false, false, "W9XYZ"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReceivedQSOProgress progress;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.text);
            EXPECT_EQ(observeAt(progress, step), step.completes);
        }
        // Looks at the stored state as well as the results: an exchange that was cancelled or aged
        // out gives false from observe just like one still waiting.
        EXPECT_EQ(progress.exchanges().contains(station("K1ABC")), c.exchangeLeft);
    }
}

TEST(ReceivedQSOProgress, KeepsExchangesPerStationAndResets)
{
    ReceivedQSOProgress progress;
    EXPECT_FALSE(observeAt(progress, {0, "DL1ABC K1ABC -12"}));
    EXPECT_FALSE(observeAt(progress, {100, "DL1ABC W9XYZ -03", true, false, "W9XYZ"}));
    EXPECT_FALSE(observeAt(progress, {60, "CQ G4AAA IO91", false, false, "G4AAA"}))
        << "a decode earlier than an exchange leaves it alone";
    EXPECT_EQ(progress.exchanges().size(), 2);
    // The start lies 600 s before kNow, so a report at step time 100 is stored as 500 s ago.
    EXPECT_EQ(progress.exchanges().value(station("W9XYZ")), secondsAgo(500));

    // Completing W9XYZ removes that entry alone. The exchange of K1ABC is 115 s old here, still
    // within the limit, and has to stay.
    EXPECT_TRUE(observeAt(progress, {115, "DL1ABC W9XYZ RR73", true, false, "W9XYZ"}));
    EXPECT_EQ(progress.exchanges().keys(), QList<Key>{station("K1ABC")});

    progress.reset();
    EXPECT_TRUE(progress.exchanges().isEmpty());
    // The report at 0 would be 130 s old, recent enough to complete, so false here shows that
    // reset really forgot it.
    EXPECT_FALSE(observeAt(progress, {130, "DL1ABC K1ABC RR73"}));
}
