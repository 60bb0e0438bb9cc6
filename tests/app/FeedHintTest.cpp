// The hint under the table when the live feed stays quiet for ten minutes.

#include "AppHarness.h"
#include "app/FeedHint.h"
#include "feed/FeedState.h"
#include "support/EventLoop.h"
#include "support/Printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

// Checks when the quiet-feed hint is due, first as a plain decision on three moments, then through
// the running app. The decision takes when the feed went live, when the last report came and the
// present moment. The fixture starts the app, sets the feed live and hands it spots directly. Time
// passes as a test moves the clock, and a table refresh then brings the diagnostics line up to
// date, so the clock must move before the refresh.
TEST(FeedHint, DueAfterTenLiveMinutesWithoutAReport)
{
    const Timestamp now = timestampFromMillis(1797402541934);
    const auto ago = [now](Milliseconds span) { return std::optional<Timestamp>(now - span); };
    const struct {
        const char *name;
        std::optional<Timestamp> liveSince;
        // The quiet time runs from the last report if there is one, else from going live: after an
        // hour live, a report 599 s ago is not due and one 600 s ago is.
        std::optional<Timestamp> lastReport;
        bool due;
    } cases[] = {
        {"feed not live", std::nullopt, std::nullopt, false},
        {"live for 9:59, no report", ago(599s), std::nullopt, false},
        {"live for exactly 10 minutes, no report", ago(600s), std::nullopt, true},
        {"live for an hour, last report 9:59 ago", ago(3600s), ago(599s), false},
        {"live for an hour, last report exactly 10 minutes ago", ago(3600s), ago(600s), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FeedHint::due(c.liveSince, c.lastReport, now), c.due);
    }
}

namespace {

class FeedHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.startAs("DL1ABC"));
        // Going live comes after the start, because a start empties the run the hint is counted
        // in.
        goLive();
    }

    void goLive() { h.app().feed().stateChanged(FeedState::Live); }

    void report()
    {
        // The spot carries the clock's present time, so the next ten quiet minutes count from this
        // call. Its sender is the call the app was started with.
        h.app().feed().readSpot(spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", "K1ABC"}, {"b", "20m"}, {"md", "FT8"},
                                                 {"t_tx", secondsSinceEpoch(h.clock().now())}, {"rp", -7}}));
        // The refresh a spot asks for runs from the event loop; without the wait the next checks
        // could read the old line.
        ASSERT_TRUE(waitUntil([&] { return !h.app().table().refreshPending(); }));
    }

    // The tick a second later: the diagnostics line is made anew.
    void tickAfter(Milliseconds span)
    {
        h.clock().advance(span);
        h.app().table().refresh();
    }

    AppHarness h;
};

} // namespace

TEST_F(FeedHintTest, AppearsAfterTenQuietMinutesAndGoesWithTheNextReport)
{
    tickAfter(599s);
    EXPECT_FALSE(h.app().feed().hintShown());
    EXPECT_EQ(h.app().feed().diagnostics().en, u"MQTT: 0 received · 0 accepted · last message: —");
    tickAfter(1s);
    ASSERT_TRUE(h.app().feed().hintShown()) << "exactly ten minutes live";
    EXPECT_EQ(h.app().feed().diagnostics().en, u"MQTT: 0 received · 0 accepted · last message: —\n"
                                         "No reception reports for 10 minutes: PSK Reporter reports you only after you "
                                         "transmit and someone decodes you.");
    EXPECT_TRUE(h.app().feed().diagnostics().de.endsWith(
        u"\nKeine Empfangsberichte seit 10 Minuten: PSK Reporter meldet dich erst, wenn du sendest und dich jemand "
        "dekodiert."));

    report();
    EXPECT_FALSE(h.app().feed().hintShown()) << "gone with the report";
    EXPECT_FALSE(h.app().feed().diagnostics().en.contains(u"No reception reports"));
    // 599 s and 1 s more make 600 s from the report, although the feed has been live for 1200 s by
    // then.
    tickAfter(599s);
    EXPECT_FALSE(h.app().feed().hintShown());
    tickAfter(1s);
    EXPECT_TRUE(h.app().feed().hintShown()) << "ten minutes after the last report";
}

TEST_F(FeedHintTest, ADroppedFeedOrAStartBeginsTheTenMinutesAgain)
{
    tickAfter(300s);
    h.app().feed().stateChanged(FeedState::Reconnecting);
    goLive();
    // 899 s have passed since the feed first went live, but only 599 s since it did so again.
    tickAfter(599s);
    EXPECT_FALSE(h.app().feed().hintShown()) << "live again only 9:59 ago";
    h.app().feed().stateChanged(FeedState::Reconnecting);
    tickAfter(3600s);
    EXPECT_FALSE(h.app().feed().hintShown()) << "not while the feed is down";

    goLive();
    tickAfter(600s);
    ASSERT_TRUE(h.app().feed().hintShown());
    ASSERT_TRUE(h.startAs("DL1ABC"));
    // No tick comes between: the hint has to go with the start itself.
    EXPECT_FALSE(h.app().feed().hintShown()) << "Start empties the run";
}

TEST_F(FeedHintTest, TheLineIsAnnouncedWhenItsTextChangesOnly)
{
    // A report and the refresh it brings ask for the line twice at one moment: one new text.
    QSignalSpy announced(&h.app().feed(), &Feed::statusChanged);
    report();
    EXPECT_EQ(h.app().feed().diagnostics().en, u"MQTT: 1 received · 1 accepted · last message: 0 s");
    EXPECT_EQ(announced.count(), 1);
    // The age shows whole seconds, rounded down: 0.5 s still reads 0 s and announces nothing, and
    // the next half second makes it 1 s.
    tickAfter(500ms);
    EXPECT_EQ(announced.count(), 1) << "still 0 s";
    tickAfter(500ms);
    EXPECT_EQ(h.app().feed().diagnostics().en, u"MQTT: 1 received · 1 accepted · last message: 1 s");
    EXPECT_EQ(announced.count(), 2);
}
