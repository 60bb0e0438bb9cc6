// The match table as the operator sees it: cells, colours, clicks and the header.

#include "DesktopFixture.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/Printers.h"
#include "ui/CallingHeaderView.h"
#include "ui/ColumnChooser.h"
#include "ui/MatchTableModel.h"
#include "ui/Theme.h"
#include "ui/map/MapWindow.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// The tests act as the operator does, with clicks on the viewport and the header, and read the
// model's roles or the painted pixels. send() and spot() feed the store, the model turns its rows
// into cells, and the helpers find a station by its call. Row numbers change with every sort or
// new station, so a position is looked up again after such a change.
class MatchTableTest : public DesktopFixture {
protected:
    void SetUp() override { startOn20m(); }

    // A missing row gives a text no cell shows. A plain empty string would pass wherever an empty
    // cell is expected.
    QString cell(const QString &call, MatchColumn column, int role = Qt::DisplayRole)
    {
        const int row = rowOf(call);
        return row < 0 ? QStringLiteral("<no row>") : desktop().model().index(row, int(column)).data(role).toString();
    }

    // The colour painted at the left edge of a row's band cell, away from its text, in the
    // 8 bits per channel the screen shows.
    QRgb paintedRowColor(const QString &call)
    {
        const int row = rowOf(call);
        // 0 is a fully transparent colour. The colours from shown() are opaque, so a missing row
        // cannot match any of them.
        if (row < 0)
            return 0;
        const QRect band = table().visualRect(desktop().model().index(row, int(MatchColumn::band)));
        // The viewport is grabbed and not the table, because visualRect() counts from the
        // viewport's corner. The ratio turns that place into device pixels.
        const QImage image = table().viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        return image.pixel(QPoint(band.left() + 4, band.center().y()) * ratio);
    }

    // rgb() cuts the theme's colour to 8 bits per channel with full opacity, which is the form a
    // pixel of the grabbed image has.
    static QRgb shown(MatchRowStyle style) { return Theme::rowColor(style).rgb(); }

    // A person's double-click reaches the view as a single click first. Sending both lets whatever
    // a single click does, such as selecting the row, happen before the double-click is handled.
    void doubleClick(const QPoint &point)
    {
        QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, point);
    }
};

} // namespace

// The colour depends on the last message and on whether the station is worked. Logging turns a row
// gray at once, even if its last message was a call to DL1ABC. A later message can colour it
// again: a new call makes it red and a POTA CQ green, while a plain CQ leaves it gray.
TEST_F(MatchTableTest, RowColoursFollowWhatTheStationDidAndWhetherItIsWorked)
{
    send(h.decode("CQ K1ABC FN42"));
    send(h.decode("CQ W1XYZ FN31"));
    send(h.decode("CQ POTA K2DEF FN31"));
    send(h.decode("DL1ABC K3GHI FN20"));
    send(h.decode("DL1ABC K4JKL -05"));
    for (const char *call : {"K1ABC", "W1XYZ", "K2DEF", "K3GHI", "K4JKL"})
        spot(call);
    EXPECT_EQ(paintedRowColor("K1ABC"), shown(MatchRowStyle::green)) << "CQ";
    EXPECT_EQ(paintedRowColor("K3GHI"), shown(MatchRowStyle::red)) << "calling me";

    // A station counts as worked for its call, band and mode together, so the key has to name the
    // band and mode the decodes arrived on.
    for (const char *call : {"W1XYZ", "K2DEF", "K3GHI", "K4JKL"})
        h.app().table().markWorked(Key{call, "20m", "FT8"});
    EXPECT_EQ(paintedRowColor("K3GHI"), shown(MatchRowStyle::gray)) << "just logged: the QSO is done";
    // What the worked stations send next.
    h.clock().advance(10s);
    send(h.decode("CQ W1XYZ FN31"));
    send(h.decode("CQ POTA K2DEF FN31"));
    send(h.decode("DL1ABC K3GHI -09"));
    send(h.decode("DL1ABC K4JKL RR73")); // closes the QSO logged 10 s ago
    const struct {
        const char *call;
        MatchRowStyle style;
        const char *why;
    } cases[] = {
        {"W1XYZ", MatchRowStyle::gray, "worked, plain CQ"},
        {"K2DEF", MatchRowStyle::green, "worked, CQ POTA"},
        {"K3GHI", MatchRowStyle::red, "worked, but calling me"},
        {"K4JKL", MatchRowStyle::gray, "worked, RR73 within 45 s of the logged QSO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The role shows what the model decided and the pixel what was really drawn. Together they
        // tell a wrong rule from a painting that ignores it.
        EXPECT_EQ(desktop().model().index(rowOf(c.call), 0).data(MatchTableModel::RowStyleRole).toInt(), int(c.style));
        EXPECT_EQ(paintedRowColor(c.call), shown(c.style));
    }
}

// Three stations cover the odd cases: K1ABC has a report without an SNR, K2DEF has no report but
// calls DL1ABC, and 1B1AB has a call that belongs to no entity. Missing data has to show as a dash
// or an empty cell and not as a zero.
TEST_F(MatchTableTest, CellsShowTheStationAndBothReports)
{
    send(h.decode("CQ K1ABC FN42", -12));
    send(h.decode("DL1ABC K2DEF -05", -3));
    send(h.decode("CQ 1B1AB KM64", -8));
    spot("K1ABC", std::nullopt, 20);
    spot("1B1AB", -15, 5);
    ASSERT_GE(rowOf("K2DEF"), 0) << "shown because it calls me, without a report";

    EXPECT_EQ(cell("K1ABC", MatchColumn::you), u"-12 dB · vor 0 s");
    EXPECT_EQ(cell("K1ABC", MatchColumn::them), u"– · vor 20 s") << "a report without SNR";
    EXPECT_EQ(cell("K1ABC", MatchColumn::state), u"CQ");
    EXPECT_EQ(cell("K1ABC", MatchColumn::state, Qt::ToolTipRole), u"Letzte empfangene Nachricht dieser Station: CQ");
    EXPECT_EQ(cell("K1ABC", MatchColumn::continent), u"NA");
    EXPECT_EQ(cell("K1ABC", MatchColumn::flag, Qt::ToolTipRole), u"United States");
    EXPECT_EQ(cell("K2DEF", MatchColumn::them), u"Ruft dich an");
    EXPECT_EQ(cell("K2DEF", MatchColumn::you), u"-3 dB · vor 0 s");
    EXPECT_EQ(cell("K2DEF", MatchColumn::state, Qt::ToolTipRole), u"");

    EXPECT_EQ(cell("1B1AB", MatchColumn::continent), u"–") << "no entity, no area";
    EXPECT_EQ(cell("1B1AB", MatchColumn::flag, Qt::ToolTipRole), u"");
    const QModelIndex flag = desktop().model().index(rowOf("1B1AB"), int(MatchColumn::flag));
    EXPECT_TRUE(flag.data(MatchTableModel::FlagRole).value<QImage>().isNull());
    // Without an entity there is neither a flag nor the globe, so the cell stays blank.
    EXPECT_FALSE(flag.data(MatchTableModel::GlobeRole).toBool());

    for (const char *call : {"K1ABC", "K2DEF", "1B1AB"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(cell(call, MatchColumn::distance), u"") << "no own locator, no distance";
        // An empty distance must not act as a link either, since there is no path to open.
        EXPECT_FALSE(desktop().model().index(rowOf(call), int(MatchColumn::distance)).data(MatchTableModel::IsActionRole).toBool());
    }
    // The distance is written with the default locale's grouping, hence the point in 6.156. The
    // locale belongs to the whole process, so it is set back below. The checks in between are
    // EXPECTs, which do not leave the test before that happens.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    main().ownLocatorField()->setText("JO62QM");
    emit main().ownLocatorField()->editingFinished();
    // The finer locator of the report (FN42AB) wins over the decode's square.
    EXPECT_EQ(cell("K1ABC", MatchColumn::distance), u"6.156 km");
    EXPECT_EQ(cell("K1ABC", MatchColumn::distance, Qt::AccessibleTextRole), u"Karte öffnen · 6.156 km");
    EXPECT_EQ(cell("K1ABC", MatchColumn::distance, Qt::ToolTipRole), u"Karte öffnen · FN42AB");
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(cell("K1ABC", MatchColumn::copyAction, Qt::AccessibleTextRole), u"Rufzeichen kopieren: K1ABC");
    EXPECT_EQ(cell("K1ABC", MatchColumn::callAction, Qt::ToolTipRole), u"Station anrufen: K1ABC · Kann TX starten");
    EXPECT_EQ(cell("K1ABC", MatchColumn::qrzAction, Qt::AccessibleTextRole), u"Auf QRZ.com öffnen");
    EXPECT_EQ(cell("K1ABC", MatchColumn::workedAction, Qt::ToolTipRole),
              u"Für heute als gearbeitet markieren · K1ABC · 20m");
    // K1ABC and 1B1AB have both directions and make the 2 matches. K2DEF has only been received
    // and is counted apart.
    EXPECT_EQ(main().countLine()->text(), u"2 Übereinstimmungen + 1 Station (nur Empfang)");
}

// One badge is shown at a time, the most important first: a new entity, then a new band, then a
// new locator. Confirming Japan on 40m removes the first reason, and confirming it on 20m the
// second. The cell has to follow each change without a refresh by the test.
TEST_F(MatchTableTest, BadgesMarkWhatIsNew)
{
    send(h.decode("CQ JA1ABC PM95"));
    spot("JA1ABC");
    EXPECT_EQ(cell("JA1ABC", MatchColumn::call, Qt::ToolTipRole), u"Neues DXCC-Gebiet");
    EXPECT_EQ(desktop().alertSound().played(), 1) << "a new country sounds the alert";
    const qint64 japan = h.app().dxcc().resolve(u"JA1ABC")->entity.id;
    h.app().dxcc().setConfirmed(japan, u"40m", true);
    EXPECT_EQ(cell("JA1ABC", MatchColumn::call, Qt::ToolTipRole), u"Auf diesem Band neu");
    h.app().dxcc().setConfirmed(japan, u"20m", true);
    EXPECT_EQ(cell("JA1ABC", MatchColumn::call, Qt::ToolTipRole), u"Neuer Locator · PM95");
    EXPECT_EQ(desktop().model().index(rowOf("JA1ABC"), 0).data(MatchTableModel::BadgeColorRole).value<QColor>(),
              Theme::kLocator);
}

// The tester listens to the model's signals and checks that they agree with its rows. In Fatal
// mode the first breach ends the run. The steps cover the ways the rows change: inserted, updated
// in place, inserted beside others, and removed.
TEST_F(MatchTableTest, TheModelKeepsItsContract)
{
    QAbstractItemModelTester tester(&desktop().model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC");
    h.clock().advance(1s);
    h.app().table().refresh(); // the same rows: an update
    send(h.decode("CQ W1XYZ FN31"));
    spot("W1XYZ");
    // The decodes are now 51 s and 50 s old and the reports about a minute. The reports are still
    // within their 5 minutes, so it is the decodes that have run out.
    h.clock().advance(50s);
    h.app().table().refresh(); // both gone
    EXPECT_EQ(desktop().model().rowCount(), 0);
}

// The quick way between ticks is compared with texts made directly from the rows. A cell that was
// not updated would keep an old age or SNR and differ from its row.
TEST_F(MatchTableTest, ReportsBetweenTicksLeaveEveryCellAsTheTableRowsSayIt)
{
    // Between ticks a report remakes only its station's row; the model takes that row and the
    // ages of the others, and must show what a full reading of the table's rows shows.
    for (const char *call : {"K1ABC", "K2DEF", "K3GHI", "K4JKL"})
        send(h.decode(QStringLiteral("CQ %1 FN42").arg(QLatin1String(call))));
    for (const char *call : {"K1ABC", "K2DEF", "K3GHI", "K4JKL"})
        spot(QLatin1String(call), -10, 20);
    const struct {
        const char *call;
        int snr;
        int age;
        std::chrono::milliseconds after;
    } reports[] = {
        {"K2DEF", -3, 20, 10ms},  // the rows stand, one remade: a new SNR, its age reads the same
        {"K4JKL", -5, 1, 600ms},  // the ages may cross a whole second meanwhile
        {"K1ABC", -1, 0, 700ms},
        {"K2DEF", -2, 0, 1100ms}, // every age moved on
        {"K3GHI", -4, 3, 20ms},
    };
    const MatchColumn shown[] = {MatchColumn::you, MatchColumn::them, MatchColumn::margin, MatchColumn::state};
    for (const auto &report : reports) {
        SCOPED_TRACE(report.call);
        // The waits add up to 10, 610, 1310, 2410 and 2430 ms, so some reports arrive within the
        // same second as the one before and some after the ages have moved on.
        h.clock().advance(report.after);
        spot(QLatin1String(report.call), report.snr, report.age);
        // The rows are read after the report has been taken in, so they are the state the model
        // should already show.
        const QList<MatchRow> &rows = h.app().table().rows();
        ASSERT_EQ(desktop().model().rowCount(), rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            const MatchRow &row = rows.at(i);
            // The texts stand in the same order as the columns in shown, because one index serves
            // both arrays below. A new column has to be added to both and to the loop's limit.
            const QString texts[] = {MatchRowTexts::you(row), MatchRowTexts::them(row), MatchRowTexts::margin(row),
                                     MatchRowTexts::state(row)};
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(desktop().model().index(i, int(shown[c])).data().toString(), texts[c])
                    << row.key.call.toStdString() << " column " << int(shown[c]);
        }
    }
}

namespace {

// The areas an object is asked to paint (installed as its event filter).
class PaintedAreas final : public QObject {
public:
    // One rectangle is kept for each paint event. It encloses the event's whole region, so two
    // distant patches painted together count as one large area.
    QList<QRect> areas;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent *>(event)->region().boundingRect());
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

} // namespace

// Repainting is measured at the viewport in two cases: a report that changes one row, and a second
// that passes and changes two columns in all rows.
TEST_F(MatchTableTest, ARefreshRepaintsOnlyTheCellsThatChanged)
{
    for (const char *call : {"K1ABC", "K2DEF", "K3GHI", "K4JKL", "K5MNO", "K6PQR"}) {
        send(h.decode(QStringLiteral("CQ %1 FN42").arg(QLatin1String(call))));
        spot(QLatin1String(call), -10, 20);
    }
    // A window that is not yet exposed gets no paint events. Waiting and then handling events also
    // takes the first full painting out of the counts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QWidget &viewport = *table().viewport();
    // The result is the left edge of the first column and the edge just behind the last one. It
    // describes one block only while the columns between them stand side by side in this order.
    const auto columns = [this](MatchColumn first, MatchColumn last) {
        const int left = table().columnViewportPosition(int(first));
        return std::pair{left, table().columnViewportPosition(int(last)) + table().columnWidth(int(last))};
    };

    {
        SCOPED_TRACE("a new report of one station: its row");
        PaintedAreas painted;
        viewport.installEventFilter(&painted);
        // 10 ms do not carry any age over a full second. The new report is 20 s old like the one
        // before, so its SNR is all that changes.
        h.clock().advance(10ms);
        spot(QStringLiteral("K3GHI"), -3, 20); // its age reads the same: no other row changes
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        viewport.removeEventFilter(&painted);
        const int row = rowOf(QStringLiteral("K3GHI"));
        // The view may take a pixel more at an edge.
        const QRect rowArea =
            QRect(0, table().rowViewportPosition(row), viewport.width(), table().rowHeight(row)).adjusted(0, -1, 0, 1);
        // With no paint at all the loop below would have nothing to check and would pass, so at
        // least one is required.
        ASSERT_FALSE(painted.areas.isEmpty());
        for (const QRect &area : std::as_const(painted.areas))
            EXPECT_TRUE(rowArea.contains(area)) << "painted " << area.y() << "+" << area.height() << " of row at "
                                                << rowArea.y();
    }
    {
        SCOPED_TRACE("a second later: the ages of every row");
        PaintedAreas painted;
        viewport.installEventFilter(&painted);
        // A full second moves every age on, both of the decodes and of the reports, while calls,
        // bands and states stay the same.
        h.clock().advance(1s);
        h.app().table().refresh();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        viewport.removeEventFilter(&painted);
        const auto [left, right] = columns(MatchColumn::you, MatchColumn::them);
        ASSERT_FALSE(painted.areas.isEmpty());
        // QRect::right() is the last pixel inside, while the right edge here lies just behind the
        // columns. Both comparisons thus allow one extra pixel.
        for (const QRect &area : std::as_const(painted.areas))
            EXPECT_TRUE(area.left() >= left - 1 && area.right() <= right)
                << "painted " << area.left() << " to " << area.right() << " for cells " << left << " to " << right;
    }
}

// Replies are switched on first and the station is calling DL1ABC, so a double-click elsewhere in
// the row could send a reply. The flag has to keep its click to itself: it opens the area and
// leaves selection, radio and status line as they were.
TEST_F(MatchTableTest, AFlagClickOpensTheAreaButNeitherSelectsNorCalls)
{
    h.app().table().setReplyEnabled(true);
    send(h.decode("DL1ABC K1ABC -12"));
    spot("K1ABC");
    // The spy is set up before the click, since it records only signals emitted after that. The
    // count is asserted before the first entry is read.
    QSignalSpy flags(&desktop(), &Desktop::flagClicked);
    const QString localLine = main().localLine()->text();
    const QPoint flag = cellCentre(rowOf("K1ABC"), int(MatchColumn::flag));
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, flag);
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.first().first().value<Key>().call, u"K1ABC");
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(h.app().table().selectedRow(), -1);

    QTest::mouseDClick(table().viewport(), Qt::LeftButton, {}, flag);
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "a double-click on a flag calls nobody";
    EXPECT_EQ(main().localLine()->text(), localLine) << "no call was asked for";
}

// The same gesture has two meanings, chosen by the reply setting. With replies off it copies the
// call and sends nothing; with replies on it sends and leaves the clipboard alone.
TEST_F(MatchTableTest, ADoubleClickCallsWhenRepliesAreOnAndCopiesOtherwise)
{
    send(h.decode("DL1ABC K1ABC -12"));
    spot("K1ABC");
    const QPoint callCell = cellCentre(rowOf("K1ABC"), int(MatchColumn::call));

    doubleClick(callCell);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"K1ABC");
    EXPECT_TRUE(h.sentNothingTo(wsjtx)) << "replies are off: nothing is sent";

    QTest::mouseClick(settings().enableReply(), Qt::LeftButton);
    ASSERT_TRUE(h.app().table().replyEnabled());
    // The clipboard still holds K1ABC from the first half. Only after clearing it can the last
    // check show that the second double-click copied nothing.
    QGuiApplication::clipboard()->clear();
    // The cell is looked up anew because switching replies on shows the call column, which can
    // shift the other columns.
    doubleClick(cellCentre(rowOf("K1ABC"), int(MatchColumn::you)));
    const auto reply = wsjtx.receive(5s);
    ASSERT_TRUE(reply);
    // The bytes are compared as hex so that a failure prints readably. The reply also has to come
    // from the port the program listens on.
    EXPECT_EQ(reply->bytes.toHex(), h.reply("DL1ABC K1ABC -12").toHex());
    EXPECT_EQ(reply->port, h.port());
    EXPECT_TRUE(main().localLine()->text().startsWith(u"Anrufauftrag für K1ABC an 127.0.0.1:"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"");
}

// Each button acts on the row it stands in and does not need a selection. The call button comes
// last, since its column is hidden until replies are on.
TEST_F(MatchTableTest, RowButtonsCopyCallAndMarkWorked)
{
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC");
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(0, int(MatchColumn::copyAction)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"K1ABC");
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty()) << "a button does not select its row";

    // The mark belongs to a call and a band, and the row turns gray with the same click.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(0, int(MatchColumn::workedAction)));
    EXPECT_TRUE(h.app().table().dailyWorked().contains(u"K1ABC", u"20m"));
    EXPECT_EQ(paintedRowColor("K1ABC"), shown(MatchRowStyle::gray));

    QTest::mouseClick(settings().enableReply(), Qt::LeftButton);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(0, int(MatchColumn::callAction)));
    const auto reply = wsjtx.receive(5s);
    ASSERT_TRUE(reply) << "the call button sends the station's Reply";
    EXPECT_EQ(reply->bytes.toHex(), h.reply("CQ K1ABC FN42").toHex());
}

// The column follows the setting in both directions without a restart, and the stored value has to
// end up off as well.
TEST_F(MatchTableTest, SwitchingRepliesOffHidesTheCallColumnAtOnce)
{
    const int call = int(MatchColumn::callAction);
    EXPECT_TRUE(table().isColumnHidden(call));
    QTest::mouseClick(settings().enableReply(), Qt::LeftButton);
    EXPECT_FALSE(table().isColumnHidden(call));
    QTest::mouseClick(settings().enableReply(), Qt::LeftButton);
    EXPECT_TRUE(table().isColumnHidden(call));
    EXPECT_FALSE(h.preferences().boolean("enableReply"));
}

// The selection belongs to the station and not to a row number. W1XYZ arrives a second later and
// goes on top, which moves K1ABC from row 0 to 1. A selection kept by number would now point at
// the wrong station.
TEST_F(MatchTableTest, SelectionFollowsTheStation)
{
    send(h.decode("DL1ABC K1ABC -05"));
    spot("K1ABC");
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(0, int(MatchColumn::band)));
    EXPECT_EQ(h.app().table().selectedRow(), 0);
    h.clock().advance(1s);
    send(h.decode("DL1ABC W1XYZ -05"));
    spot("W1XYZ");
    ASSERT_EQ(rowOf("K1ABC"), 1);
    const QModelIndexList selected = table().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1) << "the station stays selected on its new row";
}

// The button is a widget placed over the header, so it has to be moved along whenever the column
// moves or changes its width.
TEST_F(MatchTableTest, TheFilterButtonStaysCentredOverTheCallingColumn)
{
    CallingHeaderView &header = *main().header();
    // The result is the signed distance from the column's middle in pixels. Halving whole numbers
    // may round, so the checks allow one pixel.
    const auto centredOverCalling = [&header] {
        const int column = int(MatchColumn::state);
        const int middle = header.sectionViewportPosition(column) + header.sectionSize(column) / 2;
        return header.filterButton()->geometry().center().x() - middle;
    };
    EXPECT_EQ(header.height(), 44);
    EXPECT_LE(std::abs(centredOverCalling()), 1);
    EXPECT_EQ(header.filterButton()->y(), 2);
    // moveSection() takes places on screen, so the column's number is first turned into its visual
    // index. The column keeps its number after the move, and the helper goes on working.
    header.moveSection(header.visualIndex(int(MatchColumn::state)), 0);
    EXPECT_LE(std::abs(centredOverCalling()), 1) << "after a move";
    main().resize(1400, 700);
    QCoreApplication::processEvents();
    EXPECT_LE(std::abs(centredOverCalling()), 1) << "after a resize";
}

// The added 300 pixels go to the two report columns in equal parts, while the others keep their
// fixed widths. A known starting size is set first so that the comparison does not depend on the
// window's default.
TEST_F(MatchTableTest, ResizingWidensOnlyTheReportColumns)
{
    CallingHeaderView &header = *main().header();
    main().resize(1100, 650);
    QCoreApplication::processEvents();
    const int you = header.sectionSize(int(MatchColumn::you));
    main().resize(1400, 650);
    QCoreApplication::processEvents();
    EXPECT_GT(header.sectionSize(int(MatchColumn::you)), you);
    EXPECT_EQ(header.sectionSize(int(MatchColumn::you)), header.sectionSize(int(MatchColumn::them)));
    EXPECT_EQ(header.sectionSize(int(MatchColumn::call)), 140);
    EXPECT_EQ(header.sectionSize(int(MatchColumn::qrzAction)), 44);
}

// A header goes through three states with repeated clicks: descending, ascending, and back to the
// most recent first. W1XYZ with -3 dB leads in the first, K1ABC with -20 dB in the second. A click
// on a column that cannot be sorted leaves both the order and the indicator alone.
TEST_F(MatchTableTest, TheReportHeadersSortAndClearTheOrder)
{
    send(h.decode("CQ K1ABC FN42", -20));
    send(h.decode("CQ W1XYZ FN31", -3));
    spot("K1ABC");
    spot("W1XYZ");
    CallingHeaderView &header = *main().header();
    // The click goes to the header's viewport, which is the widget that receives mouse events, at
    // the middle of the column wherever it stands now.
    const auto clickHeader = [&header](MatchColumn column) {
        const int x = header.sectionViewportPosition(int(column)) + header.sectionSize(int(column)) / 2;
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, 30));
    };
    clickHeader(MatchColumn::you);
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::you);
    EXPECT_FALSE(h.app().table().store().ascending()) << "the first click sorts descending";
    EXPECT_EQ(rowOf("W1XYZ"), 0);
    clickHeader(MatchColumn::you);
    EXPECT_TRUE(h.app().table().store().ascending());
    EXPECT_EQ(rowOf("K1ABC"), 0);
    clickHeader(MatchColumn::band);
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::you) << "a column without a sort key changes nothing";
    EXPECT_EQ(header.sortIndicatorSection(), int(MatchColumn::you));
    clickHeader(MatchColumn::you);
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::recent) << "the third click clears the sort";
    EXPECT_EQ(h.preferences().text("sortColumn"), u"recent");

    // The sort was just cleared, so this is again a first click, and the restored order has to be
    // descending.
    clickHeader(MatchColumn::them);
    rebuild();
    EXPECT_EQ(main().header()->sortIndicatorSection(), int(MatchColumn::them)) << "restored at launch";
    EXPECT_EQ(main().header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

// Two cells of one row open two different windows. The distance needs the own locator, which is
// why it is entered first; without it the cell is empty and no link.
TEST_F(MatchTableTest, TheDistanceLinkOpensThePathMapAndTheFlagTheAreaMap)
{
    main().ownLocatorField()->setText("JO62QM");
    emit main().ownLocatorField()->editingFinished();
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC");
    const int row = rowOf("K1ABC");
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(row, int(MatchColumn::distance)));
    ASSERT_TRUE(desktop().maps().pathWindow());
    EXPECT_TRUE(desktop().maps().pathWindow()->isVisible());
    EXPECT_TRUE(desktop().maps().pathWindow()->windowTitle().startsWith(u"DL1ABC (JO62QM) → K1ABC (FN42AB)"));
    // The area map is not made until its flag is clicked, so there is none after the distance link
    // alone.
    EXPECT_FALSE(desktop().maps().areaMapWindow());

    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(row, int(MatchColumn::flag)));
    ASSERT_TRUE(desktop().maps().areaMapWindow());
    EXPECT_EQ(desktop().maps().areaMapWindow()->windowTitle(), u"United States");
    EXPECT_TRUE(desktop().maps().pathWindow()->isVisible()) << "both kinds can be open together";
}

// The margin is the lower of the two SNRs measured from a limit of -21 dB. K1ABC has -5 and -14,
// so -14 + 21 gives +7. W1XYZ has -24 and 0, so -24 + 21 gives -3. If one direction has no SNR
// there is no weaker one to find, and the cell stays empty.
TEST_F(MatchTableTest, TheMarginColumnShowsTheWeakerDirectionAboveTheLimit)
{
    send(h.decode("CQ K1ABC FN42", -5));
    send(h.decode("CQ W1XYZ FN31", -24));
    send(h.decode("CQ K2DEF FN31", -3));
    spot("K1ABC", -14);
    spot("W1XYZ", 0);
    spot("K2DEF", std::nullopt);
    EXPECT_EQ(cell("K1ABC", MatchColumn::margin), u"+7 dB");
    EXPECT_EQ(cell("K1ABC", MatchColumn::margin, Qt::ToolTipRole),
              u"Die schwächere Richtung liegt 7 dB über dem, was FT8 dekodieren kann.");
    EXPECT_EQ(cell("W1XYZ", MatchColumn::margin), u"-3 dB");
    EXPECT_EQ(cell("K2DEF", MatchColumn::margin), u"") << "a report without SNR";
    // A screen reader gets a dash for the empty cell, so the missing value is spoken as such.
    EXPECT_EQ(cell("K2DEF", MatchColumn::margin, Qt::AccessibleTextRole), u"–");
    EXPECT_EQ(desktop().model().headerData(int(MatchColumn::margin), Qt::Horizontal, Qt::DisplayRole).toString(), u"Reserve");

    main().language()->setCurrentIndex(1);
    emit main().language()->activated(1);
    EXPECT_EQ(desktop().model().headerData(int(MatchColumn::margin), Qt::Horizontal, Qt::DisplayRole).toString(), u"Margin");
    EXPECT_EQ(cell("K1ABC", MatchColumn::margin, Qt::ToolTipRole),
              u"The weaker direction is 7 dB above what FT8 can decode.");
    // The text says above or below in words, so the number in it is 3 without its sign.
    EXPECT_EQ(cell("W1XYZ", MatchColumn::margin, Qt::ToolTipRole),
              u"The weaker direction is 3 dB below what FT8 can decode.");
    EXPECT_EQ(cell("K1ABC", MatchColumn::margin, Qt::AccessibleTextRole),
              u"+7 dB · The weaker direction is 7 dB above what FT8 can decode.");
}

// The order follows the margin and not either report alone. W1XYZ has the best report with 10 dB,
// but its weaker side of -18 gives just +3 and puts it last.
TEST_F(MatchTableTest, TheMarginHeaderSortsAndIsRestored)
{
    send(h.decode("CQ K1ABC FN42", -5));
    send(h.decode("CQ W1XYZ FN31", -18));
    send(h.decode("CQ K2DEF FN31", 0));
    spot("K1ABC", -14); // +7
    spot("W1XYZ", 10);  // +3
    spot("K2DEF", -1);  // +20
    CallingHeaderView &header = *main().header();
    const int x = header.sectionViewportPosition(int(MatchColumn::margin)) + header.sectionSize(int(MatchColumn::margin)) / 2;
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(x, 30));
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::margin);
    EXPECT_FALSE(h.app().table().store().ascending()) << "the first click puts the largest margin first";
    EXPECT_EQ(rowOf("K2DEF"), 0);
    EXPECT_EQ(rowOf("K1ABC"), 1);
    EXPECT_EQ(rowOf("W1XYZ"), 2);
    EXPECT_EQ(h.preferences().text("sortColumn"), u"margin");
    rebuild();
    EXPECT_EQ(main().header()->sortIndicatorSection(), int(MatchColumn::margin)) << "restored at launch";
}

// The menu holds one entry for each column in the order of the enum. The user's choice and the
// reply setting both decide what is hidden, and the test checks that neither overwrites the other.
TEST_F(MatchTableTest, TheHeaderMenuHidesColumnsAndTheChoiceIsKept)
{
    ColumnChooser &columns = desktop().columns();
    // The menu is made without a parent, so the test owns it and has to delete it.
    std::unique_ptr<QMenu> menu(columns.menu(nullptr));
    ASSERT_EQ(menu->actions().size(), kMatchColumnCount);
    const auto entry = [&menu](MatchColumn column) { return menu->actions().at(int(column)); };
    EXPECT_EQ(entry(MatchColumn::margin)->text(), u"Reserve");
    EXPECT_EQ(entry(MatchColumn::flag)->text(), u"Flagge") << "a column without a title by its spoken name";
    EXPECT_FALSE(entry(MatchColumn::call)->isEnabled()) << "the station column always stays";
    EXPECT_TRUE(entry(MatchColumn::margin)->isChecked());

    entry(MatchColumn::margin)->trigger();
    entry(MatchColumn::continent)->trigger();
    EXPECT_TRUE(table().isColumnHidden(int(MatchColumn::margin)));
    EXPECT_TRUE(table().isColumnHidden(int(MatchColumn::continent)));
    // The names are stored in this order although margin was switched off first. The call column
    // is hidden too while replies are off, but it is not listed, because that was not the user's
    // choice.
    EXPECT_EQ(h.preferences().texts("hiddenColumns"), (QStringList{"continent", "margin"}));
    entry(MatchColumn::continent)->trigger();
    EXPECT_FALSE(table().isColumnHidden(int(MatchColumn::continent)));

    // Replies on shows the call column; the user's choice for the others stays.
    QTest::mouseClick(settings().enableReply(), Qt::LeftButton);
    EXPECT_FALSE(table().isColumnHidden(int(MatchColumn::callAction)));
    EXPECT_TRUE(table().isColumnHidden(int(MatchColumn::margin)));

    // The menu goes before rebuild(), because its entries act on the table and windows that are
    // about to be replaced.
    menu.reset();
    rebuild();
    EXPECT_TRUE(table().isColumnHidden(int(MatchColumn::margin))) << "kept across a restart";
    EXPECT_FALSE(table().isColumnHidden(int(MatchColumn::continent)));
    // The reply setting is stored as well, so the call column is back after the restart without a
    // click.
    EXPECT_FALSE(table().isColumnHidden(int(MatchColumn::callAction)));
    EXPECT_EQ(main().header()->contextMenuPolicy(), Qt::CustomContextMenu);
}
