// The table keeps a station's row between refreshes while nothing it is made of changed: these
// are the changes that must still reach the row.

#include "AppHarness.h"
#include "app/RowChange.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/Printers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Drives the app with decodes over UDP and spots put straight into the feed, and checks that kept
// rows never show something out of date. The fixture's helpers wait until a datagram is read and
// no refresh is pending, so a test can look at the table at once. The first tests force a refresh
// and look at the row of one station. The last two read the table as it stands, to tell whether
// the rows were left alone, one was remade or all were.
const Key kK1ABC{"K1ABC", "20m", "FT8"};

// The code has to parse, since the result is used without a check.
Maidenhead grid(const char *code)
{
    return *Maidenhead::parse(QString::fromLatin1(code));
}

class TableRowsKeptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.startAs("DL1ABC"));
        send(statusDatagram(14074000, "FT8"));
        setOwnLocator("JO62QM");
    }

    void send(const QByteArray &datagram)
    {
        // Counted before sending, so that a datagram read earlier cannot end the wait for this
        // one.
        const qsizetype before = m_read.count();
        ASSERT_TRUE(wsjtx.sendTo(datagram, "127.0.0.1", h.port()));
        ASSERT_TRUE(waitUntil([&] { return m_read.count() > before && !h.app().table().refreshPending(); }))
            << "datagram not read";
    }

    void spot(const QString &receiver, int ageSeconds, const QString &locator = "FN42")
    {
        // The age is taken from the app's clock, so a spot of age 295 is 295 s old however long
        // the test has really run.
        const double time = secondsSinceEpoch(h.clock().now()) - ageSeconds;
        h.app().feed().readSpot(QJsonDocument(QJsonObject{{"sc", "DL1ABC"}, {"rc", receiver}, {"b", "20m"}, {"md", "FT8"},
                                                   {"t_tx", time}, {"rp", -7}, {"rl", locator}})
                             .toJson(QJsonDocument::Compact));
        ASSERT_TRUE(waitUntil([&] { return !h.app().table().refreshPending(); }));
    }

    void setOwnLocator(const QString &locator)
    {
        // Setting the text is not enough for the tests; the second call makes the app take the new
        // locator over.
        h.app().setOwnLocatorText(locator);
        h.app().changeOwnLocator();
    }

    // The row of K1ABC after a refresh, or nothing when it is not listed.
    std::optional<MatchRow> row()
    {
        // Refreshes everything first, so a test of what happens without a full refresh must read
        // the table's rows directly.
        h.app().table().refresh();
        for (const MatchRow &listed : h.app().table().rows())
            if (listed.key == kK1ABC)
                return listed;
        return std::nullopt;
    }

    // Members are built in the order they are declared: the harness has to come before the spy,
    // which watches its reception.
    AppHarness h;
    QSignalSpy m_read{&h.app().reception(), &Reception::datagramRead};
    LoopbackSocket wsjtx;
};

} // namespace

TEST_F(TableRowsKeptTest, TheDistanceFollowsTheOwnLocator)
{
    send(h.decode("DL1ABC K1ABC FN42"));
    ASSERT_TRUE(row());
    // A missing distance becomes −1 and fails the comparison, where reading the empty optional
    // would be undefined.
    EXPECT_DOUBLE_EQ(row()->distanceKm.value_or(-1), grid("JO62QM").path(grid("FN42")).km);

    setOwnLocator("IO91");
    EXPECT_DOUBLE_EQ(row()->distanceKm.value_or(-1), grid("IO91").path(grid("FN42")).km);
    setOwnLocator("");
    EXPECT_FALSE(row()->distanceKm) << "no distance without an own locator";
    setOwnLocator("JO62QM");
    EXPECT_DOUBLE_EQ(row()->distanceKm.value_or(-1), grid("JO62QM").path(grid("FN42")).km);
}

TEST_F(TableRowsKeptTest, TheLocatorAndDistanceFollowTheStation)
{
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC", 5, "FN42");
    ASSERT_TRUE(row());
    EXPECT_EQ(row()->locator, grid("FN42"));

    // This report is a second newer than the first and replaces it. FN42AB lies inside the decoded
    // FN42, so the finer locator is taken.
    spot("K1ABC", 4, "FN42AB");
    EXPECT_EQ(row()->locator, grid("FN42AB")) << "a finer locator of a report inside the square";
    EXPECT_DOUBLE_EQ(row()->distanceKm.value_or(-1), grid("JO62QM").path(grid("FN42AB")).km);

    h.clock().advance(15s);
    send(h.decode("CQ K1ABC EM12"));
    // FN42AB is not inside EM12. The decode now decides, although the report with the finer
    // locator is still there.
    EXPECT_EQ(row()->locator, grid("EM12")) << "the station moved: the report's locator is elsewhere";
    EXPECT_DOUBLE_EQ(row()->distanceKm.value_or(-1), grid("JO62QM").path(grid("EM12")).km);
}

TEST_F(TableRowsKeptTest, TheReportLeavesTheRowAtTheReportAge)
{
    send(h.decode("DL1ABC K1ABC -05")); // calling us: listed with or without a report
    spot("K1ABC", 295);
    ASSERT_TRUE(row());
    ASSERT_TRUE(row()->remote);

    // 295 s plus 5 s is 300 s, the last moment at which the report still counts; one millisecond
    // more is too old.
    h.clock().advance(5s);
    EXPECT_TRUE(row()->remote) << "exactly the report age old";
    h.clock().advance(1ms);
    EXPECT_FALSE(row()->remote) << "older than the report age";
    EXPECT_EQ(MatchRowTexts::them(*row()), u"Calling you");

    // The report has to stay in the store when it leaves the row, or a longer age could not bring
    // it back. It is just over 300 s old: inside 6 min, outside 4 min.
    h.app().table().setReportAge(6min);
    EXPECT_TRUE(row()->remote) << "a longer report age brings it back";
    h.app().table().setReportAge(4min);
    EXPECT_FALSE(row()->remote);
}

TEST_F(TableRowsKeptTest, StartBeginsTheRowsAfresh)
{
    send(h.decode("DL1ABC K1ABC -05"));
    spot("K1ABC", 5);
    ASSERT_TRUE(row());
    ASSERT_TRUE(row()->remote);

    // The same decode at the same moment after a new Start: the previous run's report is gone.
    ASSERT_TRUE(h.startAs("DL1ABC"));
    EXPECT_FALSE(row()) << "Start empties the table";
    send(statusDatagram(14074000, "FT8"));
    send(h.decode("DL1ABC K1ABC -05"));
    ASSERT_TRUE(row());
    // The clock has not moved and the decode reads the same, so a row kept from the previous run
    // would fit it and bring the old report along.
    EXPECT_FALSE(row()->remote);
    EXPECT_EQ(MatchRowTexts::them(*row()), u"Calling you");
}

TEST_F(TableRowsKeptTest, AReportOfAStationWeDoNotDecodeLeavesTheRowsStanding)
{
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC", 5);
    ASSERT_TRUE(row()); // a full refresh at this moment
    // A row carries the moment it was made for, which shows later whether the rows were made anew.
    const Timestamp listedAt = h.app().table().rows().first().at;
    const auto stations20m = [this] {
        const QList<BandReach> &reach = h.app().table().bandReach();
        return reach.isEmpty() ? 0 : reach.first().stations;
    };
    ASSERT_EQ(stations20m(), 1);

    // After 10 ms the report of K1ABC is 5.01 s old and still reads 5 s, so the rows have no
    // reason to change.
    h.clock().advance(10ms);
    spot("W9XYZ", 5);
    EXPECT_EQ(h.app().table().rows().first().at, listedAt) << "the rows stand";
    EXPECT_EQ(stations20m(), 2) << "but a new reporter counts at once";
    // Now its report is 6.01 s old, so even a spot of a station that is not listed brings new
    // rows.
    h.clock().advance(1s);
    spot("W8XYZ", 5);
    EXPECT_EQ(h.app().table().rows().first().at, h.clock().now()) << "the ages moved on: the rows are made anew";
    EXPECT_EQ(stations20m(), 3);

    h.clock().advance(10ms);
    // Again only 10 ms have passed, but this spot changes what a listed row says, so the row
    // cannot wait for the next tick.
    spot("K1ABC", 2);
    EXPECT_EQ(h.app().table().rows().first().at, h.clock().now()) << "a report of a listed station";
    EXPECT_EQ(MatchRowTexts::them(h.app().table().rows().first()), u"-7 dB · 2 s ago");

    h.clock().advance(10ms);
    send(h.decode("DL1ABC K2DEF -05"));
    EXPECT_EQ(h.app().table().keys().size(), 2) << "a decode refreshes the rows at once";
}

TEST_F(TableRowsKeptTest, AReportOfAListedStationBetweenTicksGivesTheRowsOfAFullRefresh)
{
    // Between ticks a report of a listed station remakes only its row while the listed stations
    // and their order stand; the rows must be what a full refresh at that moment would make.
    // When the order follows the reports, the full refresh runs at once.
    MatchTable &table = h.app().table();
    send(h.decode("CQ K1ABC FN42"));
    send(h.decode("CQ K2DEF EM12"));
    send(h.decode("DL1ABC K3GHI -10")); // calling us: listed without a report
    spot("K1ABC", 20);
    spot("K2DEF", 20);
    // The cases run on one table and build on each other: the clock goes on, and the reports of
    // earlier cases stay.
    const struct {
        const char *name;
        QString call;
        int age;
        // How far the clock moves before the spot. 10 ms keep the ages within their seconds, 1500
        // ms do not.
        std::chrono::milliseconds after;
        MatchSort sort;
        // True when the same stations stay in the same order, so that remaking the one row is
        // enough.
        bool listingStands;
        // True as well after a full refresh, even if only 10 ms have passed.
        bool agesMoved;
    } cases[] = {
        {"a newer report of a listed station", "K1ABC", 3, 10ms, MatchSort::recent, true, false},
        {"the first report of a station listed without one", "K3GHI", 5, 10ms, MatchSort::recent, true, false},
        {"the ages moved on meanwhile", "K2DEF", 4, 1500ms, MatchSort::you, true, true},
        {"sorted by them: the order follows the report", "K2DEF", 2, 10ms, MatchSort::them, false, true},
        {"sorted by the margin", "K1ABC", 1, 10ms, MatchSort::margin, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        table.setSort({c.sort, SortDirection::descending});
        h.clock().advance(c.after);
        const quint64 changes = table.store().changesOfDecoded();
        // Taken after the sort is set and before the spot, so the differences below come from the
        // spot and the time gone by.
        const QList<MatchRow> before = table.rows();
        spot(c.call, c.age);
        // The counter stands still when only one row is remade and moves on with a full refresh.
        EXPECT_EQ(table.store().changesOfDecoded() == changes, c.listingStands) << "which refresh ran";
        // Copies of what the spot left behind; the refresh at the end of the loop replaces the
        // table's own lists.
        const QList<Key> keys = table.keys();
        const QList<MatchRow> rows = table.rows();
        // What the table model relies on: a row not named as remade changed only its moment, and
        // while no age moved, its ages read as before too.
        ASSERT_EQ(table.remadeRows().has_value(), c.listingStands);
        EXPECT_EQ(table.agesMoved(), c.agesMoved);
        if (c.listingStands) {
            ASSERT_EQ(rows.size(), before.size());
            // The one index named must be that of the reported station; with any other the view
            // would repaint the wrong row.
            EXPECT_EQ(*table.remadeRows(), QList<qsizetype>{keys.indexOf(Key{c.call, QStringLiteral("20m"), QStringLiteral("FT8")})});
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (table.remadeRows()->contains(i))
                    continue;
                MatchRow moved = rows.at(i);
                // With the moments made equal, the comparison covers the rest of the row: locator,
                // reports, margin and the other facts.
                moved.at = before.at(i).at;
                EXPECT_EQ(moved, before.at(i)) << "row " << i;
                // When the ages did move, other rows may read differently without being named, so
                // this holds only while they stand.
                if (!table.agesMoved()) {
                    EXPECT_EQ(ageChange(before.at(i), rows.at(i)), RowChange::none) << "row " << i;
                }
            }
        }
        const Bilingual count = table.countLine();

        // A full refresh at the same moment is the measure: keys, rows and count line must come
        // out as the shorter way left them.
        table.refresh(); // the same moment: the clock stands
        EXPECT_EQ(keys, table.keys());
        EXPECT_EQ(rows, table.rows());
        EXPECT_EQ(count, table.countLine());
    }
    // K1ABC and K2DEF had reports from the start, and K3GHI got its first in the second case.
    EXPECT_EQ(table.countLine().en, u"3 matches") << "K3GHI counts as a match since its report";
}
