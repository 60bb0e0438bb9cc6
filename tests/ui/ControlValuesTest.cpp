// The controls' indexes and the values the core is given for them.

#include "ui/ControlValues.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

TEST(ControlValuesTest, MenuIndexesMapToTheCoreValuesAndBack)
{
    EXPECT_EQ(ControlValues::fallbackBandAt(0), std::nullopt) << "the first item is the automatic band";
    // Index and band have to be inverse to each other: 6 gives 20m here, and 20m gives 6 below.
    EXPECT_EQ(ControlValues::fallbackBandAt(6), u"20m");
    // An index past the end falls back to automatic, the same result as index 0.
    EXPECT_EQ(ControlValues::fallbackBandAt(99), std::nullopt);
    EXPECT_EQ(ControlValues::fallbackIndexOf(u"20m"_qs), 6);
    EXPECT_EQ(ControlValues::fallbackIndexOf(std::nullopt), 0);
    EXPECT_EQ(ControlValues::fallbackIndexOf(u"23cm"_qs), 0) << "a band outside the menu shows automatic";

    // The age is the index plus one in minutes, so 0 is 1 minute and 9 is 10. Larger indexes stay
    // at 10 minutes, and 5 minutes leads back to index 4.
    EXPECT_EQ(ControlValues::reportAgeAt(0), 1min);
    EXPECT_EQ(ControlValues::reportAgeAt(9), 10min);
    EXPECT_EQ(ControlValues::reportAgeAt(12), 10min);
    EXPECT_EQ(ControlValues::reportAgeIndexOf(5min), 4);

    EXPECT_EQ(ControlValues::viewAt(1), TableView::onlyTheyHear);
    EXPECT_EQ(ControlValues::viewAt(7), TableView::bothWays) << "an unknown view is both ways";
    EXPECT_EQ(ControlValues::callingFilterAt(1), CallingFilter::cq);
    EXPECT_EQ(ControlValues::callingFilterAt(9), CallingFilter::all) << "an unknown filter lists all";
}

TEST(ControlValuesTest, ADoubleClickOnASingleClickControlIsNoStation)
{
    // An empty or ordinary column name counts as the station; only columns whose control already
    // acts on a single click are excepted, so a double click there does not also act on the row.
    const struct {
        const char *column;
        DoubleClickTarget target;
    } cases[] = {
        {"call", DoubleClickTarget::station},     {"you", DoubleClickTarget::station},
        {"", DoubleClickTarget::station},         {"flag", DoubleClickTarget::singleClickControl},
        {"distance", DoubleClickTarget::singleClickControl},
        {"workedAction", DoubleClickTarget::singleClickControl},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(ControlValues::doubleClickTargetOf(QString::fromLatin1(c.column)), c.target);
    }
}

TEST(ControlValuesTest, OnlyTheReportColumnsSort)
{
    EXPECT_EQ(ControlValues::sortOf(int(MatchColumn::you), Qt::AscendingOrder),
              (TableSort{MatchSort::you, SortDirection::ascending}));
    EXPECT_EQ(ControlValues::sortOf(int(MatchColumn::margin), Qt::DescendingOrder),
              (TableSort{MatchSort::margin, SortDirection::descending}));
    // A column that cannot be sorted by, or no column at all, gives the recent order instead of an
    // error.
    EXPECT_EQ(ControlValues::sortOf(int(MatchColumn::distance), Qt::DescendingOrder).column, MatchSort::recent);
    EXPECT_EQ(ControlValues::sortOf(-1, Qt::DescendingOrder).column, MatchSort::recent);
    // Going from sort to column and back must return the same sort, so the header shows the order
    // that is in force.
    for (const MatchSort sort : {MatchSort::you, MatchSort::them, MatchSort::margin}) {
        const TableSort chosen{sort, SortDirection::ascending};
        EXPECT_EQ(ControlValues::sortOf(ControlValues::sortColumnOf(chosen), Qt::AscendingOrder), chosen);
    }
    // The default sort belongs to no column, so it is shown as -1, which sortOf turns back into
    // the recent order.
    EXPECT_EQ(ControlValues::sortColumnOf(TableSort{}), -1);
}
