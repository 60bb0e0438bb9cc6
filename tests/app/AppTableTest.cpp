// The table refresh, its settings and acting on listed stations.

#include "AppHarness.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/LoopbackSocket.h"
#include "support/Printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// A key is call, band and mode. K1ABC gets this one when decoded after a status of 14074000 Hz,
// which lies in 20m; on 40m it would be another key.
const Key kK1ABC{"K1ABC", "20m", "FT8"};
// 2026-12-16 06:29:01 UTC, when the WSJT-X datagrams were captured.
const Timestamp kCaptured = timestampFromMillis(1797402541934);

// Runs the App with one socket in the part of WSJT-X: decodes arrive over UDP, reports by a direct
// call to the feed. The helpers return once the table is refreshed, so tests can read rows at
// once. Ages depend on the harness clock, which tests advance by hand.
class AppTableTest : public ::testing::Test {
protected:
    // The status goes out before any decode because a decode names no band; the App takes it from
    // the dial frequency, here 14074000 for 20m.
    void SetUp() override
    {
        ASSERT_TRUE(h.startAs("DL1ABC"));
        send(statusDatagram(14074000, "FT8"));
    }

    void send(const QByteArray &datagram) { sendFrom(wsjtx, datagram); }
    // Waiting for the read alone would not do: the table is refreshed afterwards, and a test could
    // still see the old rows. The spy exists before the send so that no signal is missed. A failed
    // ASSERT leaves this helper, not the test that called it.
    void sendFrom(LoopbackSocket &socket, const QByteArray &datagram)
    {
        QSignalSpy read(&h.app().reception(), &Reception::datagramRead);
        ASSERT_TRUE(socket.sendTo(datagram, "127.0.0.1", h.port()));
        ASSERT_TRUE(waitUntil([&] { return read.count() > 0 && !h.app().table().refreshPending(); }))
            << "datagram not read";
    }

    // A remote report of the station heard by us, as the live feed delivers it.
    void spot(const QString &receiver, int ageSeconds = 10, const QString &band = "20m")
    {
        // The report is dated back from the harness clock: an age of 400 s lies outside a window
        // of 5 minutes (300 s) and inside one of 7 (420 s).
        const double time = secondsSinceEpoch(h.clock().now()) - ageSeconds;
        // sc is our call and rc the station reporting us. The level of -7 dB and the locator
        // FN42AB are the same in each report, and tests below expect them in the rows.
        h.app().feed().readSpot(QJsonDocument(QJsonObject{{"sc", "DL1ABC"}, {"rc", receiver}, {"b", band}, {"md", "FT8"},
                                                   {"t_tx", time}, {"rp", -7}, {"rl", "FN42AB"}})
                             .toJson(QJsonDocument::Compact));
        ASSERT_TRUE(waitUntil([&] { return !h.app().table().refreshPending(); }));
    }

    // Keeps the order of the rows, so comparing with a list checks the sorting too.
    QStringList listedCalls()
    {
        QStringList calls;
        for (const Key &key : h.app().table().keys())
            calls.append(key.call);
        return calls;
    }

    AppHarness h;
    LoopbackSocket wsjtx;
};

} // namespace

TEST_F(AppTableTest, CountsMatchesAndReceiveOnlyRows)
{
    EXPECT_EQ(h.app().table().countLine().en, u"0 matches");
    EXPECT_EQ(h.app().table().countLine().de, u"0 Übereinstimmungen");
    // K1ABC and W1XYZ are heard and report us, which makes 2 matches. K2DEF has no report but
    // addresses DL1ABC, so it is listed and counted as the 1 station of receive only.
    send(h.decode("CQ K1ABC FN42"));
    send(h.decode("CQ W1XYZ FN31"));
    send(h.decode("DL1ABC K2DEF -05"));
    spot("K1ABC");
    spot("W1XYZ");
    EXPECT_EQ(listedCalls().size(), 3);
    EXPECT_EQ(h.app().table().countLine().en, u"2 matches + 1 station (receive only)");
    EXPECT_EQ(h.app().table().countLine().de, u"2 Übereinstimmungen + 1 Station (nur Empfang)");
    EXPECT_EQ(h.app().feed().diagnostics().en, u"MQTT: 2 received · 2 accepted · last message: 0 s");
}

TEST_F(AppTableTest, ReportAgeCallingFilterAndSwitchesActAtOnce)
{
    // K1ABC calls CQ, and W1XYZ, the second call in its message, ends a contact with RR73. That
    // gives one station for each filter tried below.
    send(h.decode("CQ K1ABC FN42"));
    send(h.decode("W9XYZ W1XYZ RR73"));
    spot("K1ABC", 400);
    spot("W1XYZ", 10);
    EXPECT_EQ(listedCalls(), QStringList{"W1XYZ"}) << "a 400 s old report is past the 5 minutes";

    // With 420 s the report of 400 s counts again and K1ABC joins the list. No datagram arrives
    // here, so the setter itself has to store the value and refresh the table.
    h.app().table().setReportAge(std::chrono::minutes(7));
    EXPECT_EQ(h.app().table().store().remoteWindow(), seconds(420));
    EXPECT_EQ(h.preferences().integer("remoteMinutes"), 7);
    EXPECT_EQ(listedCalls().size(), 2);

    // Filters are stored as numbers, all as 0 and cq as 1; other numbers would change the meaning
    // of preferences already saved.
    h.app().table().setCallingFilter(CallingFilter::cq);
    EXPECT_EQ(listedCalls(), QStringList{"K1ABC"});
    EXPECT_EQ(h.preferences().integer("callingFilter"), 1);
    h.app().table().setCallingFilter(CallingFilter::ending);
    EXPECT_EQ(listedCalls(), QStringList{"W1XYZ"});
    h.app().table().setCallingFilter(CallingFilter::all);
    EXPECT_EQ(h.app().table().store().callingFilter(), CallingFilter::all);
    EXPECT_EQ(h.preferences().integer("callingFilter"), 0);

    // A CQ is not addressed to us and no report exists for K2DEF, so the row appears only through
    // the switch.
    send(h.decode("CQ POTA K2DEF FN31"));
    EXPECT_FALSE(listedCalls().contains("K2DEF"));
    h.app().table().setShowPOTASOTAWithoutReport(true);
    EXPECT_TRUE(listedCalls().contains("K2DEF"));
    EXPECT_TRUE(h.preferences().boolean("alwaysShowPOTA"));

    send(h.decode("CQ JA1ABC PM95")); // Japan: no confirmation at all, a new country
    EXPECT_FALSE(listedCalls().contains("JA1ABC"));
    // The first flag is for new countries and the second for new bands, as the two keys below
    // show.
    h.app().table().setShowDXCCWithoutReport(true, false);
    EXPECT_TRUE(listedCalls().contains("JA1ABC"));
    EXPECT_TRUE(h.preferences().boolean("alwaysShowNewCountry"));
    EXPECT_FALSE(h.preferences().boolean("alwaysShowNewBand"));
}

TEST_F(AppTableTest, SortOrderIsChosenByTheColumnHeader)
{
    // Our levels differ, -20 and -3 dB, while both reports have -7 dB, so sorting by the other
    // side could not tell the two apart.
    send(h.decode("CQ K1ABC FN42", -20));
    send(h.decode("CQ W1XYZ FN31", -3));
    spot("K1ABC");
    spot("W1XYZ");
    h.app().table().setSort({MatchSort::you, SortDirection::descending});
    EXPECT_EQ(listedCalls(), (QStringList{"W1XYZ", "K1ABC"}));
    EXPECT_EQ(h.preferences().text("sortColumn"), u"you");
    h.app().table().setSort({MatchSort::you, SortDirection::ascending});
    EXPECT_EQ(listedCalls(), (QStringList{"K1ABC", "W1XYZ"}));
    EXPECT_TRUE(h.preferences().boolean("sortAscending"));
    h.app().table().setSort({MatchSort::recent, SortDirection::descending});
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::recent);
    EXPECT_TRUE(h.app().table().store().ascending()) << "the table's own order leaves the direction";
    EXPECT_EQ(h.preferences().text("sortColumn"), u"recent");
}

TEST_F(AppTableTest, KeepsTheSelectedStationSelected)
{
    QSignalSpy selection(&h.app().table(), &MatchTable::selectionChanged);
    send(h.decode("DL1ABC K1ABC -05"));
    h.app().table().selectRow(0);
    // One second makes W1XYZ the newer decode, which takes row 0 and pushes K1ABC to row 1. The
    // selection follows the key, not the row number, and the signal carries the new row.
    h.clock().advance(1s);
    send(h.decode("DL1ABC W1XYZ -05"));
    ASSERT_EQ(listedCalls(), (QStringList{"W1XYZ", "K1ABC"}));
    EXPECT_EQ(h.app().table().selectedRow(), 1);
    EXPECT_EQ(selection.last().first().toInt(), 1);

    // After another 46 s both decodes are too old to be listed. The selection becomes -1 and does
    // not pass to whatever station takes the row next.
    h.clock().advance(46s);
    h.app().table().refresh();
    EXPECT_TRUE(listedCalls().isEmpty());
    EXPECT_EQ(h.app().table().selectedRow(), -1);
}

TEST_F(AppTableTest, WarnsAfterAMinuteWithoutDecodes)
{
    send(h.decode("CQ K1ABC FN42"));
    // At exactly 60 s the normal line still stands. Another 1.5 s makes 61.5 s, shown as 61
    // because parts of a second are dropped.
    h.clock().advance(60s);
    h.app().table().refresh();
    EXPECT_TRUE(h.app().reception().status().en.startsWith(u"Reception: 1 decode"));
    h.clock().advance(1500ms);
    h.app().table().refresh();
    EXPECT_EQ(h.app().reception().status().en, u"Reception: no decodes for 61 seconds.");
    EXPECT_EQ(h.app().reception().status().de, u"Empfang: seit 61 Sekunden keine Dekodierung.");
}

TEST_F(AppTableTest, SoundsOncePerNewDXCCAlert)
{
    QSignalSpy sound(&h.app().table(), &MatchTable::alertSound);
    send(h.decode("DL1ABC JA1ABC -05"));
    EXPECT_EQ(sound.count(), 1);
    h.app().table().refresh();
    h.clock().advance(1s);
    send(h.decode("DL1ABC JA1ABC R-03"));
    EXPECT_EQ(sound.count(), 1) << "the same station, band, entity and need sound once";

    // Confirmed elsewhere: now only this band is new, which is another alert.
    const qint64 japan = h.app().dxcc().resolve(u"JA1ABC")->entity.id;
    // Confirming 40m ends the need for the country but leaves 20m open, so the need of the listed
    // row changes from newCountry to newBand.
    h.app().dxcc().setConfirmed(japan, u"40m", true);
    EXPECT_EQ(sound.count(), 1) << "a change of the DXCC data never sounds for listed stations";
    EXPECT_EQ(h.app().table().rows().first().needed, Needed::newBand);

    // The switch works without a restart. The second row shows that VK2ABC was listed, so the
    // silence comes from the setting.
    h.preferences().setBoolean("dxSound", false);
    send(h.decode("DL1ABC VK2ABC -05"));
    EXPECT_EQ(sound.count(), 1);
    EXPECT_EQ(h.app().table().rows().size(), 2);
}

// A DXCC alert sounds once for each station, band, entity and need while the program runs:
// not once per station ever, nor once per run of the table.
TEST_F(AppTableTest, TheDXCCAlertSoundsOncePerStationBandAndNeed)
{
    // Japan and Australia have no confirmation at all: both are new countries on every band.
    const auto callsMe = [this](const char *call) { return [this, call] { send(h.decode(QStringLiteral("DL1ABC %1 -05").arg(call))); }; };
    // These lambdas return actions to be run later, so a case can be written as a list of events.
    // The refresh after the advance lets rows drop out by age.
    const auto later = [this](std::chrono::seconds by) { return [this, by] { h.clock().advance(by); h.app().table().refresh(); }; };
    const std::function<void()> on40m = [this] { send(statusDatagram(7074000, "FT8")); };
    const std::function<void()> start = [this] {
        ASSERT_TRUE(h.startAs("DL1ABC"));
        send(statusDatagram(14074000, "FT8"));
    };
    const std::function<void()> heardWithAnOldReport = [this] {
        send(h.decode("CQ JA1ABC PM95"));
        spot("JA1ABC", 400); // past the report age of 5 minutes: not listed
    };
    const auto reportAge = [this](int minutes) { return [this, minutes] { h.app().table().setReportAge(std::chrono::minutes(minutes)); }; };
    const std::function<void()> onlyTheyHear = [this] { h.app().table().setView(TableView::onlyTheyHear); };
    const std::function<void()> bothWays = [this] { h.app().table().setView(TableView::bothWays); };
    const auto reportsMe = [this](const char *call) { return [this, call] { spot(call); }; };

    // The events run in order, and sounds is the total over the whole list, not the count for the
    // last event.
    struct Case {
        const char *name;
        std::vector<std::function<void()>> events;
        int sounds;
    };
    // What has sounded is remembered apart from the rows: a station gone after 46 s and back
    // counts once, and Start does not clear the memory, while JA1ABC on 40m is a second alert. A
    // station known just from reports is silent and not remembered as sounded, so in the last case
    // JA1ABC still sounds when it is decoded.
    const Case cases[] = {
        {"a new station", {callsMe("JA1ABC")}, 1},
        {"the same station again", {callsMe("JA1ABC"), later(1s), callsMe("JA1ABC")}, 1},
        {"another new station", {callsMe("JA1ABC"), callsMe("VK2ABC")}, 2},
        {"the same station on a new band", {callsMe("JA1ABC"), on40m, callsMe("JA1ABC")}, 2},
        {"gone from the table and back", {callsMe("JA1ABC"), later(46s), callsMe("JA1ABC")}, 1},
        {"after Start", {callsMe("JA1ABC"), start, callsMe("JA1ABC")}, 1},
        {"a new one after Start", {callsMe("JA1ABC"), start, callsMe("VK2ABC")}, 2},
        {"listed by a longer report age", {heardWithAnOldReport, reportAge(7)}, 1},
        {"the report age shortened and lengthened again", {heardWithAnOldReport, reportAge(7), reportAge(5), reportAge(7)}, 1},
        {"only stations that hear me", {onlyTheyHear, reportsMe("JA1ABC"), reportsMe("VK2ABC")}, 0},
        {"heard later, in the table of both ways", {onlyTheyHear, reportsMe("JA1ABC"), bothWays, callsMe("JA1ABC")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // restart() begins a run with no alerts remembered, which startAs() alone does not. It
        // keeps the preferences, so a case that depends on a view or report age should set it
        // among its events.
        h.restart();
        ASSERT_TRUE(h.startAs("DL1ABC"));
        send(statusDatagram(14074000, "FT8"));
        // Made after restart(), as it has to watch the table of the new run.
        QSignalSpy sounds(&h.app().table(), &MatchTable::alertSound);
        for (const auto &event : c.events)
            event();
        EXPECT_EQ(sounds.count(), c.sounds);
    }
}

TEST_F(AppTableTest, CallsTheStationThroughTheInstanceThatDecodedIt)
{
    const QByteArray decode = h.decode("DL1ABC K1ABC -12");
    send(decode);
    h.app().table().setReplyEnabled(true);
    EXPECT_TRUE(h.preferences().boolean("enableReply"));

    h.clock().advance(10s);
    h.app().table().callStation(kK1ABC);
    const auto reply = wsjtx.receive(5s);
    ASSERT_TRUE(reply);
    // The expected reply is dated 10 s back, because a reply repeats the time of its decode and
    // not the time of the call.
    EXPECT_EQ(reply->bytes.toHex(), h.reply("DL1ABC K1ABC -12", -10, 10).toHex()) << "the fields of the decode";
    EXPECT_EQ(reply->port, h.port()) << "sent from the listening socket";
    EXPECT_EQ(h.app().reception().status().en,
              QStringLiteral("Reply request for K1ABC sent to 127.0.0.1:%1; acceptance is not confirmed.").arg(wsjtx.port()));

    // 10 + 36 = 46 s, when the decode no longer counts as current. The test calls no refresh, so
    // callStation() has to check the age itself.
    h.clock().advance(36s);
    h.app().table().callStation(kK1ABC);
    EXPECT_EQ(h.app().reception().status().en, u"No current original decode is available for the reply request.");
    EXPECT_TRUE(h.sentNothingTo(wsjtx));
}

TEST_F(AppTableTest, CallsACapturedDecodeWithTheReplyWsjtxAccepted)
{
    // A WSJT-X decode carries a time of day without a date, so the clock is put at the capture;
    // otherwise the decodes would not count as current.
    h.clock().set(kCaptured);
    h.app().table().setReplyEnabled(true);
    // The replies come from files, so the bytes are checked against recorded data and not against
    // the harness's own encoder.
    const struct {
        const char *decode;
        const char *acceptedReply;
    } cases[] = {
        {"wsjtx-2.6.1/decode_cq.hex", "wsjtx-2.6.1/reply_cq_sent.hex"},
        {"wsjtx-2.6.1/decode_cq_dx.hex", "wsjtx-2.6.1/reply_cq_dx_sent.hex"},
        {"wsjtx-2.6.1/decode_cq_pota.hex", "wsjtx-2.6.1/reply_cq_pota_sent.hex"},
        {"wsjtx-2.6.1/decode_report_to_us.hex", "wsjtx-2.6.1/reply_report_sent.hex"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.decode);
        // All four came in the same period: each in a run of its own.
        ASSERT_TRUE(h.startAs("DL1ABC"));
        send(statusDatagram(14074000, "FT8"));
        send(loadFixture(c.decode).datagram);
        // A CQ is addressed to nobody, so for those decodes this report is what brings K1ABC into
        // the table.
        spot("K1ABC");
        h.app().table().callStation(kK1ABC);
        const auto reply = wsjtx.receive(5s);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->bytes.toHex(), loadFixture(c.acceptedReply).datagram.toHex());
    }
}

TEST_F(AppTableTest, EachStationIsCalledThroughTheWsjtxInstanceThatDecodedIt)
{
    // Two instances of WSJT-X on one computer, each with its own socket and id, on two bands.
    LoopbackSocket second;
    const QString secondID = "WSJT-X - IC7300";
    sendFrom(second, statusDatagram(7074000, "FT8", secondID));
    // This decode follows the second instance's status for 40m, yet K1ABC must get 20m: the band
    // is kept for each instance and is not the last one received.
    send(h.decode("DL1ABC K1ABC -12", -12));
    sendFrom(second, h.decode("DL1ABC W1XYZ -07", -7, 0, secondID));
    ASSERT_EQ(listedCalls().size(), 2);
    h.app().table().setReplyEnabled(true);

    h.app().table().callStation(Key{"W1XYZ", "40m", "FT8"});
    const auto toSecond = second.receive(5s);
    ASSERT_TRUE(toSecond);
    EXPECT_EQ(toSecond->bytes.toHex(), h.reply("DL1ABC W1XYZ -07", -7, 0, secondID).toHex());
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "the first instance did not decode W1XYZ";

    // Calling K1ABC last shows that neither the later decode nor the call to W1XYZ has replaced
    // its route.
    h.app().table().callStation(kK1ABC);
    const auto toFirst = wsjtx.receive(5s);
    ASSERT_TRUE(toFirst);
    EXPECT_EQ(toFirst->bytes.toHex(), h.reply("DL1ABC K1ABC -12", -12).toHex());
    EXPECT_TRUE(h.sentNothingTo(second, secondID));
}

TEST_F(AppTableTest, DoubleClickCopiesOrCalls)
{
    QSignalSpy clipboard(&h.app().table(), &MatchTable::clipboardText);
    send(h.decode("DL1ABC K1ABC -12"));
    // firstClick() fixes the row that doubleClick() then acts on. With replies off the call is
    // copied; with replies on the same gesture sends a request and leaves the clipboard alone.
    h.app().table().firstClick(0);
    h.app().table().doubleClick(DoubleClickTarget::station);
    ASSERT_EQ(clipboard.count(), 1);
    EXPECT_EQ(clipboard.first().first().toString(), u"K1ABC");
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "copying sends nothing";

    h.app().table().setReplyEnabled(true);
    h.app().table().doubleClick(DoubleClickTarget::singleClickControl);
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "a control of the row acts on single clicks";
    h.app().table().doubleClick(DoubleClickTarget::station);
    EXPECT_TRUE(wsjtx.receive(5s));
    EXPECT_EQ(clipboard.count(), 1);

    // One station is listed, so row 5 does not exist. The click must still drop the earlier row 0,
    // or the double click would call K1ABC again.
    h.app().table().firstClick(5); // no such row
    h.app().table().doubleClick(DoubleClickTarget::station);
    EXPECT_TRUE(h.sentNothingTo(wsjtx));
}

TEST_F(AppTableTest, CallingWhileTheInputIsClosedReportsTheSendError)
{
    // The decode has to arrive before terminate(), since it makes the route that the call below
    // uses.
    send(h.decode("DL1ABC K1ABC -12"));
    h.app().table().setReplyEnabled(true);
    h.app().terminate(); // the input closes, the listed rows stay until the next refresh
    h.app().table().callStation(kK1ABC);
    EXPECT_EQ(h.app().reception().status().en, QStringLiteral("Reply request failed (error %1).").arg(ENOTCONN));
    EXPECT_TRUE(h.app().table().routes().contains(kK1ABC)) << "the route stays for another try";
}

TEST_F(AppTableTest, MarkingWorkedGreysTheRowForToday)
{
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC");
    ASSERT_EQ(h.app().table().rows().first().style, MatchRowStyle::green);
    // Worked stations are looked up by call and band, without the mode. The row turns gray without
    // a refresh from the test.
    h.app().table().markWorked(kK1ABC);
    EXPECT_TRUE(h.app().table().dailyWorked().contains(u"K1ABC", u"20m"));
    EXPECT_EQ(h.app().table().rows().first().style, MatchRowStyle::gray);
}

TEST_F(AppTableTest, RowsCarryWhatTheViewsShow)
{
    // The distance is measured from the own locator, so it has to be set before the row is
    // checked.
    h.app().setOwnLocatorText("JO62QM");
    h.app().changeOwnLocator();
    send(h.decode("CQ K1ABC FN42", -14));
    // The decode is now 3 s old while the report is dated 0 s back, so each column must show the
    // age of its own side.
    h.clock().advance(3s);
    spot("K1ABC", 0);
    ASSERT_EQ(h.app().table().rows().size(), 1);
    const MatchRow &row = h.app().table().rows().first();
    EXPECT_EQ(MatchRowTexts::state(row), u"CQ");
    EXPECT_EQ(MatchRowTexts::you(row), u"-14 dB · 3 s ago");
    EXPECT_EQ(MatchRowTexts::them(row), u"-7 dB · 0 s ago");
    EXPECT_EQ(row.locator->code(), u"FN42AB") << "the finer remote locator inside the local square";
    EXPECT_EQ(MatchRowTexts::continent(row), u"NA");
    ASSERT_TRUE(row.distanceKm);
    EXPECT_DOUBLE_EQ(*row.distanceKm, Maidenhead::parse(u"JO62QM")->path(*row.locator).km);
    EXPECT_EQ(MatchRowTexts::distance(row, QLocale::c()), QLocale::c().toString(qint64(std::llround(*row.distanceKm))) + " km");
    EXPECT_EQ(row.needed, Needed::newCountry);
    // Texts are built when asked for, so the same row reads German at once. The language is shared
    // by the whole process and has to be set back for later tests.
    UIStrings::setEnglish(false);
    EXPECT_EQ(MatchRowTexts::you(row), u"-14 dB · vor 3 s");
    UIStrings::setEnglish(true);
}

TEST_F(AppTableTest, TheOneWayViewsListOneSideAndCountWhatTheyShow)
{
    send(h.decode("CQ K1ABC FN42", -12)); // heard by us only
    send(h.decode("CQ W1XYZ FN31", -5));  // both ways
    spot("W1XYZ");
    spot("G4AAA");                        // hears us only
    // The band is part of the key, so F5ZZZ becomes two entries: 20m among the stations we hear
    // and 40m among those that hear us. Neither is a match.
    send(h.decode("CQ F5ZZZ JN18", -8));  // both, but on different bands
    spot("F5ZZZ", 10, "40m");

    EXPECT_EQ(listedCalls(), (QStringList{"W1XYZ"}));
    h.app().table().setView(TableView::onlyTheyHear);
    EXPECT_EQ(h.app().table().view(), TableView::onlyTheyHear);
    EXPECT_EQ(h.preferences().integer("tableView"), 1);
    EXPECT_EQ(h.app().table().keys(), (QList<Key>{Key{"F5ZZZ", "40m", "FT8"}, Key{"G4AAA", "20m", "FT8"}}));
    EXPECT_EQ(h.app().table().countLine().en, u"2 stations hear you that you do not hear");
    EXPECT_EQ(h.app().table().countLine().de, u"2 Stationen hören dich, die du nicht hörst");
    const MatchRow &g4 = h.app().table().rows().at(1);
    EXPECT_FALSE(g4.heard);
    EXPECT_EQ(MatchRowTexts::you(g4), u"") << "nothing decoded";
    EXPECT_EQ(MatchRowTexts::them(g4), u"-7 dB · 10 s ago");
    EXPECT_EQ(g4.style, MatchRowStyle::white);

    // K1ABC has no report at all and F5ZZZ none on 20m; W1XYZ is left out because it is a match.
    h.app().table().setView(TableView::onlyYouHear);
    EXPECT_EQ(listedCalls(), (QStringList{"F5ZZZ", "K1ABC"}));
    EXPECT_EQ(h.app().table().countLine().en, u"2 stations you hear without a reception report");
    EXPECT_EQ(h.app().table().countLine().de, u"2 Stationen hörst du ohne Gegenmeldung");
    EXPECT_EQ(h.app().table().rows().first().style, MatchRowStyle::green) << "the colours of the table";

    h.restart();
    EXPECT_EQ(h.app().table().view(), TableView::onlyYouHear) << "kept across a restart";
    h.app().table().setView(TableView::bothWays);
    EXPECT_EQ(h.app().table().view(), TableView::bothWays);
}

TEST_F(AppTableTest, TheHistoryGathersBothDirectionsAndStartEmptiesIt)
{
    send(h.decode("CQ K1ABC FN42", -12));
    spot("K1ABC");
    h.clock().advance(15s);
    send(h.decode("DL1ABC K1ABC -05", -9));
    const StationHistory::Track *track = h.app().table().history().track(kK1ABC);
    ASSERT_NE(track, nullptr);
    // A decode enters both received and messages, a report enters reported: two decodes and one
    // report give 2, 1 and 2.
    ASSERT_EQ(track->received.size(), 2);
    // -9 is the level we measured; the -05 in the text is the report K1ABC sent and must not end
    // up here.
    EXPECT_EQ(track->received.last().snr, -9);
    ASSERT_EQ(track->reported.size(), 1);
    EXPECT_EQ(track->reported.first().snr, -7);
    ASSERT_EQ(track->messages.size(), 2);
    EXPECT_EQ(track->messages.last().text, u"DL1ABC K1ABC -05");

    // 1801 s is one second past 30 minutes, counted from the newest entry. The refresh does the
    // pruning, so the track is looked up again and the earlier pointer is no longer used.
    h.clock().advance(1801s);
    h.app().table().refresh();
    EXPECT_EQ(h.app().table().history().track(kK1ABC), nullptr) << "pruned on the tick after 30 minutes";

    // Fills the history again; without it, 0 stations after Start would prove nothing.
    send(h.decode("CQ K1ABC FN42", -12));
    ASSERT_NE(h.app().table().history().track(kK1ABC), nullptr);
    ASSERT_TRUE(h.startAs("DL1ABC"));
    EXPECT_EQ(h.app().table().history().stations(), 0) << "Start empties it";
}
