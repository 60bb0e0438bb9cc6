// The main window as an operator works it on a busy evening: decodes every period, the table
// reloading while the operator scrolls, sorts and clicks.

#include "DesktopFixture.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "ui/CallingHeaderView.h"
#include "ui/MatchCellDelegate.h"
#include "ui/MatchTableModel.h"
#include "ui/MatchTableTexts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

class TableAtWorkTest : public DesktopFixture {
protected:
    void SetUp() override { startOn20m(); }

    // A call of the busy band, different for every index below 26 × 26.
    static QString call(int index)
    {
        return QStringLiteral("K%1A%2%3").arg(index % 10).arg(QChar(u'A' + index / 26 % 26)).arg(QChar(u'A' + index % 26));
    }

    // count stations calling CQ, each reported; the report of station i is −i dB.
    void fill(int count)
    {
        for (int i = 0; i < count; ++i)
            send(h.decode(QStringLiteral("CQ ") + call(i) + QStringLiteral(" FN42"), -10));
        for (int i = 0; i < count; ++i)
            spot(call(i), -i);
        ASSERT_EQ(desktop().model().rowCount(), count);
    }

    QString stationAt(int row) { return desktop().model().row(row) ? desktop().model().row(row)->key.call : QString(); }
    QString topStation() { return stationAt(table().rowAt(0)); }
    QString selectedStation()
    {
        const QModelIndexList rows = table().selectionModel()->selectedRows();
        return rows.size() == 1 ? stationAt(rows.first().row()) : QString();
    }

    void clickHeader(MatchColumn column)
    {
        CallingHeaderView &header = *main().header();
        const int x = header.sectionViewportPosition(int(column)) + header.sectionSize(int(column)) / 2;
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, 30));
    }

    void chooseLanguage(int index)
    {
        main().language()->setCurrentIndex(index);
        emit main().language()->activated(index);
    }

    // The window at the size it opens with on a 1920 × 1080 screen, laid out.
    void openAtDefaultSize()
    {
        main().resize(main().defaultSize(QRect(0, 0, 1920, 1050), 1080));
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(TableAtWorkTest, AReloadLeavesTheViewWhereTheOperatorLooks)
{
    fill(45);
    clickHeader(MatchColumn::them); // the strongest reports first, so a weak newcomer lands at the bottom
    QScrollBar &scroll = *table().verticalScrollBar();
    ASSERT_GT(scroll.maximum(), 0) << "45 rows do not fit";
    scroll.setValue(scroll.maximum());
    const int lastVisible = table().rowAt(table().viewport()->height() - 5);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(lastVisible, int(MatchColumn::band)));
    const QString selected = selectedStation();
    ASSERT_FALSE(selected.isEmpty());
    const int value = scroll.value();
    const QString top = topStation();

    // A newcomer below the view: nothing the operator sees moves.
    send(h.decode(QStringLiteral("CQ ") + call(50) + QStringLiteral(" FN42")));
    spot(call(50), -60);
    ASSERT_EQ(desktop().model().rowCount(), 46) << "a full reload";
    EXPECT_EQ(scroll.value(), value);
    EXPECT_EQ(topStation(), top);
    EXPECT_EQ(selectedStation(), selected);

    // A newcomer above the view: the rows move down, the view follows its top station.
    send(h.decode(QStringLiteral("CQ ") + call(51) + QStringLiteral(" FN42")));
    spot(call(51), 10);
    ASSERT_EQ(stationAt(0), call(51));
    EXPECT_EQ(topStation(), top);
    EXPECT_EQ(selectedStation(), selected);

    // The top station falls silent and leaves: the offset stays, as far as the rows reach.
    h.clock().advance(30s);
    for (int i = 0; i < 52; ++i)
        if ((i < 45 || i >= 50) && call(i) != top)
            send(h.decode(QStringLiteral("CQ ") + call(i) + QStringLiteral(" FN42"), -10));
    h.clock().advance(20s);
    const int before = scroll.value();
    h.app().table().refresh();
    ASSERT_EQ(rowOf(top), -1);
    EXPECT_EQ(scroll.value(), std::min(before, scroll.maximum()));
    EXPECT_EQ(selectedStation(), selected) << "selected without scrolling to it";
}

TEST_F(TableAtWorkTest, APressSurvivesAReloadBeforeItsRelease)
{
    fill(5);
    h.clock().advance(1s); // the newcomer below is the newest, listed on top
    const int row = rowOf(call(2));
    const QPoint copy = cellCentre(row, int(MatchColumn::copyAction));
    QGuiApplication::clipboard()->clear();
    QTest::mousePress(table().viewport(), Qt::LeftButton, {}, copy);
    // A decode burst between press and release: a new station on top, the rows reloaded.
    send(h.decode(QStringLiteral("CQ ") + call(9) + QStringLiteral(" FN42")));
    spot(call(9), 5);
    ASSERT_EQ(desktop().model().rowCount(), 6);
    ASSERT_NE(rowOf(call(2)), row) << "the pressed station moved";
    QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), call(2)) << "the station pressed, not the one now under the mouse";

    // Released away from the button: nothing.
    QGuiApplication::clipboard()->clear();
    QTest::mousePress(table().viewport(), Qt::LeftButton, {}, copy);
    QTest::mouseRelease(table().viewport(), Qt::LeftButton, {}, cellCentre(row, int(MatchColumn::band)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"");
}

TEST_F(TableAtWorkTest, TheHeaderShowsTheSortAndSaysIt)
{
    fill(3);
    CallingHeaderView &header = *main().header();
    const struct {
        int clicks;
        int section;
        Qt::SortOrder order;
        const char *description;
    } cases[] = {
        {0, -1, Qt::DescendingOrder, "Sortiert nach Aktualität, neueste zuerst"},
        {1, int(MatchColumn::you), Qt::DescendingOrder, "Sortiert nach „Du empfängst ihn“, absteigend"},
        {2, int(MatchColumn::you), Qt::AscendingOrder, "Sortiert nach „Du empfängst ihn“, aufsteigend"},
        {3, -1, Qt::AscendingOrder, "Sortiert nach Aktualität, neueste zuerst"},
    };
    int clicked = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.clicks);
        for (; clicked < c.clicks; ++clicked)
            clickHeader(MatchColumn::you);
        EXPECT_TRUE(header.isSortIndicatorShown());
        EXPECT_EQ(header.sortIndicatorSection(), c.section);
        if (c.section >= 0) {
            EXPECT_EQ(header.sortIndicatorOrder(), c.order);
        }
        EXPECT_EQ(header.accessibleDescription(), QString::fromUtf8(c.description));
    }
    clickHeader(MatchColumn::them);
    chooseLanguage(1);
    EXPECT_EQ(header.accessibleDescription(), u"Sorted by “They hear you”, descending");
    rebuild();
    EXPECT_TRUE(main().header()->isSortIndicatorShown()) << "after a restart";
    EXPECT_EQ(main().header()->sortIndicatorSection(), int(MatchColumn::them));
}

TEST_F(TableAtWorkTest, TheReportColumnsFitTheirTextsAndTheTableScrollsInstead)
{
    QTest::mouseClick(settings().enableReply(), Qt::LeftButton); // the call column shows too
    const struct {
        int language;
        QStringList texts;
    } cases[] = {
        {0, {"Keine Gegenmeldung", "-24 dB · vor 599 s", "−24 dB · vor 599 s", "Ruft dich an"}},
        {1, {"No reception report", "-24 dB · 599 s ago", "−24 dB · 599 s ago", "Calling you"}},
    };
    CallingHeaderView &header = *main().header();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        chooseLanguage(c.language);
        openAtDefaultSize();
        EXPECT_EQ(table().horizontalScrollBar()->maximum(), 0) << "everything fits at the default size";
        for (const MatchColumn column : {MatchColumn::you, MatchColumn::them}) {
            EXPECT_GE(header.sectionSize(int(column)), 110);
            for (const QString &text : c.texts)
                EXPECT_LE(MatchCellDelegate::fittingWidth(column, text), header.sectionSize(int(column)))
                    << text.toStdString() << " would end in …";
        }
        EXPECT_LE(MatchCellDelegate::fittingWidth(MatchColumn::margin, "+30 dB"), header.sectionSize(int(MatchColumn::margin)));

        // At the window's narrowest the report columns keep their width and the table scrolls.
        main().resize(main().minimumSize());
        QCoreApplication::processEvents();
        EXPECT_GT(table().horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(header.sectionSize(int(MatchColumn::you)), MatchTableView::reportColumnMinimum());
        EXPECT_GE(MatchTableView::reportColumnMinimum(), 110);
    }
}

TEST_F(TableAtWorkTest, TheWindowKeepsRowsToLookAt)
{
    fill(12);
    main().resize(main().minimumSize());
    QCoreApplication::processEvents();
    EXPECT_GE(table().height(), MainWindow::kTableMinimumHeight) << "at the smallest window";
    EXPECT_LT(table().height(), MainWindow::kTableMinimumHeight + 30)
        << "the folded details reserve no room in the smallest window";
    main().resize(400, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(main().width(), 1020);
    EXPECT_GE(table().height(), MainWindow::kTableMinimumHeight) << "the minimum holds";

    openAtDefaultSize();
    EXPECT_GE(table().viewport()->height(), MainWindow::kRowsShown * 30) << "ten rows on a 1080-pixel screen";
    EXPECT_GE(main().width(), 1100);
    EXPECT_GE(main().height(), 650);

    // A lower screen keeps the smaller height, as far as the window's minimum allows.
    const QSize small = main().defaultSize(QRect(0, 0, 1280, 760), 800);
    EXPECT_EQ(small.height(), std::max(650, main().minimumHeight()));
    EXPECT_LE(small.width(), 1280);
}
