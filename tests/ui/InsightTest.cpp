// What the main window shows beyond the table: where the signal gets out, the one-way views,
// the feed hint and the selected station's details and SNR history.

#include "DesktopFixture.h"
#include "feed/FeedState.h"
#include "support/DatagramBuilder.h"
#include "support/EventCount.h"
#include "ui/BandReachLine.h"
#include "ui/BandReportersPopover.h"
#include "ui/SnrPlot.h"
#include "ui/StationDetailPane.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QSplitter>
#include <QTimeZone>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Each test starts on 20m in German, feeds decodes through send() and reports through spot(), and
// then reads the widgets' texts instead of any inner state. Time moves only when a test advances
// the clock of h, so report ages and expiry can be worked out exactly. An advance alone changes
// nothing on screen. A refresh of the table, or the next decode or report, has to follow it.
class InsightTest : public DesktopFixture {
protected:
    void SetUp() override { startOn20m(); }

    // Index 0 is German and 1 is English. QComboBox emits activated for a person's choice but not
    // for setCurrentIndex, so the signal is emitted by hand after the index is set. Without it the
    // box would show the new language while nothing reacted to it.
    void chooseLanguage(int index)
    {
        main().language()->setCurrentIndex(index);
        emit main().language()->activated(index);
    }
};

} // namespace

// The line counts reporters per band and puts the largest count first. Of the two bands with one
// reporter each, 2200m stands before 20m although its report came later. JA1AA's report is 400 s
// old, past the limit of 300 s, so 20m counts K1ABC alone, which also counts once more on 40m.
TEST_F(InsightTest, TheReachLineCountsPerBandAndAClickListsTheReporters)
{
    BandReachLine &line = *main().bandReach();
    EXPECT_EQ(line.text(), u"Sie hören dich: –");
    for (const char *call : {"K1ABC", "W1XYZ", "K2DEF"})
        spot(call, -10, 200, "40m");
    spot("K1ABC", -10, 10, "20m");
    spot("JA1AA", -10, 400, "20m"); // older than the report age of 5 minutes
    spot("VK2AB", -10, 10, "2200m");
    EXPECT_EQ(line.text(), u"Sie hören dich: 40m 3 · 2200m 1 · 20m 1");

    chooseLanguage(1);
    EXPECT_EQ(line.text(), u"They hear you: 40m 3 · 2200m 1 · 20m 1");
    // A band without reporters has no button and gives null, as the last check relies on. The
    // pointer is therefore asserted before it is used.
    QToolButton *forty = line.bandButton("40m");
    ASSERT_NE(forty, nullptr);
    EXPECT_EQ(forty->accessibleName(), u"40m: 3 stations hear you · show the list");
    EXPECT_EQ(line.bandButton("20m")->accessibleName(), u"20m: 1 station hears you · show the list");
    EXPECT_TRUE(line.bandButton("2200m")->isEnabled()) << "every band lists its reporters";

    QTest::mouseClick(forty, Qt::LeftButton);
    EXPECT_TRUE(line.reporters()->isVisible());
    EXPECT_EQ(line.reporters()->band(), u"40m");
    EXPECT_FALSE(h.app().reception().fallbackBand()) << "the click informs, it does not choose the band";
    EXPECT_EQ(main().fallback()->currentText(), u"Automatic band");
    line.reporters()->hide();

    // The 40m reports were 200 s old, so 101 s more make them 301 s, just past the limit of 300 s.
    // The reports on 20m and 2200m are then 111 s old and stay.
    h.clock().advance(101s); // the 40m reports pass the report age
    h.app().table().refresh();
    EXPECT_EQ(line.text(), u"They hear you: 2200m 1 · 20m 1");
    EXPECT_EQ(line.bandButton("40m"), nullptr);
}

// A report can arrive at any moment, so a changed digit must not cost a layout of the whole
// window. The test counts the events that Qt posts when a widget's size hint changes, first for
// counts that keep their width and then for a band that is added.
TEST_F(InsightTest, ReachCountsThatMoveOnRelabelTheirLinksWithoutLayingOutTheWindow)
{
    BandReachLine &line = *main().bandReach();
    spot("K1ABC", -10, 10, "40m");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The filters go on after the first report has settled, so the layout that made room for the
    // 40m link is not counted. Two rounds of processEvents() are used throughout, the second for
    // what handling the first may have queued.
    QWidget &window = *line.parentWidget();
    EventCount layouts{QEvent::LayoutRequest};
    window.installEventFilter(&layouts);
    EventCount lineLayouts{QEvent::LayoutRequest};
    line.child()->installEventFilter(&lineLayouts);

    // K1ABC is already counted, so three more calls take the link from 1 to 4. The number keeps
    // one digit and its width.
    for (const char *call : {"K2ABC", "K3ABC", "K4ABC"})
        spot(call, -10, 10, "40m");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(line.text(), u"Sie hören dich: 40m 4");
    EXPECT_EQ(layouts.count, 0) << "the digits of the count are all as wide";
    EXPECT_EQ(lineLayouts.count, 0) << "the link keeps its size";

    // A band of its own is a wider line: the window makes room for it.
    spot("K5ABC", -10, 10, "20m");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(line.text(), u"Sie hören dich: 40m 4 · 20m 1");
    EXPECT_GT(layouts.count, 0);
    // A link must be at least as wide as its hint and lie inside the line, or its text would be
    // cut off after the second band is added.
    for (const char *band : {"40m", "20m"}) {
        const QToolButton &link = *line.bandButton(band);
        EXPECT_GE(link.width(), link.sizeHint().width()) << band;
        EXPECT_TRUE(line.rect().contains(link.geometry())) << band;
    }

    // A count that moves on repaints and renames its own link only; a new language renames all.
    QToolButton &moved = *line.bandButton("40m");
    // Both references are used again after the next report and after the language switch. The line
    // therefore has to keep its button objects and relabel them. If it made new ones, these
    // references would dangle.
    QToolButton &still = *line.bandButton("20m");
    // Paint events are counted per link, so a repaint of the whole line would show up as a paint
    // of the 20m link too.
    EventCount movedPaints{QEvent::Paint};
    EventCount stillPaints{QEvent::Paint};
    moved.installEventFilter(&movedPaints);
    still.installEventFilter(&stillPaints);
    spot("K6ABC", -10, 10, "40m");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(line.text(), u"Sie hören dich: 40m 5 · 20m 1");
    EXPECT_EQ(moved.accessibleName(), u"40m: 5 Stationen hören dich · Liste zeigen");
    EXPECT_GT(movedPaints.count, 0);
    EXPECT_EQ(stillPaints.count, 0) << "the 20m count did not change";
    chooseLanguage(1);
    EXPECT_EQ(line.text(), u"They hear you: 40m 5 · 20m 1");
    EXPECT_EQ(moved.accessibleName(), u"40m: 5 stations hear you · show the list");
    EXPECT_EQ(still.accessibleName(), u"20m: 1 station hears you · show the list");
}

// The hint depends on the feed being live and on the time without a report. Here 600 s pass after
// the feed goes live, which gives the 10 minutes in the text. The hint closes a line that may hold
// other diagnostics, so the checks look at its end.
TEST_F(InsightTest, TheFeedHintShowsUnderTheTableInTheInterfaceLanguage)
{
    h.app().feed().stateChanged(FeedState::Live);
    h.clock().advance(600s);
    h.app().table().refresh();
    EXPECT_TRUE(main().diagnosticsLine()->text().endsWith(
        u"Keine Empfangsberichte seit 10 Minuten: PSK Reporter meldet dich erst, wenn du sendest und dich jemand "
        "dekodiert."));
    chooseLanguage(1);
    EXPECT_TRUE(main().diagnosticsLine()->text().endsWith(
        u"No reception reports for 10 minutes: PSK Reporter reports you only after you transmit and someone decodes "
        "you."));
    // A single report ends the silence, and the hint leaves the line without an explicit refresh.
    spot("K1ABC");
    EXPECT_FALSE(main().diagnosticsLine()->text().contains(u"No reception reports"));
}

// Three stations cover the three cases: W1XYZ is heard and hears us, K1ABC is only decoded, and
// G4AAA only reports us. Each view must therefore show exactly one row, and the call in it tells
// which side was taken.
TEST_F(InsightTest, TheViewSelectorSwitchesTheTableToOneSide)
{
    send(h.decode("CQ K1ABC FN42", -12));
    send(h.decode("CQ W1XYZ FN31", -5));
    spot("W1XYZ");
    spot("G4AAA", -3);
    QComboBox &view = *main().view();
    EXPECT_EQ(view.currentText(), u"Beide Richtungen");
    EXPECT_EQ(view.accessibleName(), u"Ansicht");
    ASSERT_EQ(desktop().model().rowCount(), 1);

    // As with the language box, the index is set first and the signal is emitted afterwards,
    // because the handler belongs to a person's choice.
    view.setCurrentIndex(1);
    emit view.activated(1);
    ASSERT_EQ(desktop().model().rowCount(), 1);
    EXPECT_EQ(desktop().model().row(0)->key.call, u"G4AAA");
    // G4AAA was never decoded, so our side of the row is empty. The age of 10 s on the other side
    // is the one spot() gives a report when the test names none.
    EXPECT_EQ(desktop().model().index(0, int(MatchColumn::you)).data().toString(), u"");
    EXPECT_EQ(desktop().model().index(0, int(MatchColumn::them)).data().toString(), u"-3 dB · vor 10 s");
    EXPECT_EQ(main().countLine()->text(), u"1 Station hört dich, die du nicht hörst");

    chooseLanguage(1);
    QStringList items;
    for (int i = 0; i < view.count(); ++i)
        items.append(view.itemText(i));
    EXPECT_EQ(items, (QStringList{"Both ways", "Only they hear you", "Only you hear them"}));
    EXPECT_EQ(view.accessibleName(), u"View");
    EXPECT_EQ(main().countLine()->text(), u"1 station hears you that you do not hear");

    view.setCurrentIndex(2);
    emit view.activated(2);
    ASSERT_EQ(desktop().model().rowCount(), 1);
    EXPECT_EQ(desktop().model().row(0)->key.call, u"K1ABC");
    rebuild();
    EXPECT_EQ(main().view()->currentIndex(), 2) << "kept across a restart";
}

// The pane is followed through its whole life: empty, filled by a click, translated while filled,
// emptied by clearing the selection, and translated while empty. K1ABC is decoded twice and
// reported once, which gives the 2 and 1 in the plot's name.
TEST_F(InsightTest, TheDetailPaneShowsTheSelectedStationInBothLanguages)
{
    // setText() does not emit editingFinished, so it is emitted by hand. The own locator is what
    // the short and long path are measured from.
    main().ownLocatorField()->setText("JO62QM");
    emit main().ownLocatorField()->editingFinished();
    send(h.decode("CQ K1ABC FN42", -12));
    spot("K1ABC", -7);
    h.clock().advance(15s);
    send(h.decode("DL1ABC K1ABC -05", -9));
    StationDetailPane &pane = *main().detailPane();
    EXPECT_EQ(pane.facts()->text(), u"");
    // isVisibleTo() asks whether a label would show if the pane did. The pane is folded away at
    // first launch, so isVisible() could be false for that reason alone and would prove nothing
    // about the labels.
    EXPECT_FALSE(pane.facts()->isVisibleTo(&pane) || pane.messages()->isVisibleTo(&pane) || pane.flag()->isVisibleTo(&pane))
        << "no empty labels before a station is chosen";
    for (const QWidget *label : {static_cast<QWidget *>(pane.facts()), static_cast<QWidget *>(pane.messages()),
                                 static_cast<QWidget *>(pane.flag())})
        EXPECT_FALSE(label->accessibleName().isEmpty()) << "a screen reader still lists hidden labels";
    // The band cell is clicked because it is plain: a click there selects the row, while flags and
    // row buttons act without selecting.
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cellCentre(rowOf("K1ABC"), int(MatchColumn::band)));

    const QString facts = pane.facts()->text();
    EXPECT_TRUE(facts.startsWith(u"United States · NA\nLocator FN42AB\nKurzer Weg: ")) << facts.toStdString();
    EXPECT_TRUE(facts.contains(u"\nLanger Weg: ")) << facts.toStdString();
    EXPECT_TRUE(facts.endsWith(u"Gearbeitet: –\nBestätigt: –")) << facts.toStdString();
    // The clock has not moved since the second decode, so its current time is that message's time.
    // The newest message comes first, directly under the heading.
    const QString time = QDateTime::fromMSecsSinceEpoch(millisSinceEpoch(h.clock().now()), QTimeZone::utc()).toString("HH:mm:ss");
    EXPECT_TRUE(pane.messages()->text().startsWith(QStringLiteral("Letzte Meldungen (UTC)\n") + time + QStringLiteral("  DL1ABC K1ABC -05\n")))
        << pane.messages()->text().toStdString();
    EXPECT_EQ(pane.plot()->accessibleName(), u"SNR der letzten 30 Minuten: 2 Werte empfangen, 1 gemeldet");
    EXPECT_EQ(pane.flag()->accessibleName(), u"United States");
    EXPECT_TRUE(pane.facts()->isVisibleTo(&pane) && pane.messages()->isVisibleTo(&pane) && pane.flag()->isVisibleTo(&pane));

    chooseLanguage(1);
    EXPECT_TRUE(pane.facts()->text().contains(u"\nShort path: ")) << pane.facts()->text().toStdString();
    EXPECT_TRUE(pane.facts()->text().endsWith(u"Worked: –\nConfirmed: –"));
    EXPECT_EQ(pane.plot()->accessibleName(), u"SNR of the last 30 minutes: 2 values received, 1 reported");
    EXPECT_EQ(pane.accessibleName(), u"Station details");

    // Clearing the selection in the view must reach the pane by itself, with no refresh in
    // between.
    table().clearSelection();
    EXPECT_EQ(pane.facts()->text(), u"");
    EXPECT_FALSE(pane.facts()->isVisibleTo(&pane));
    EXPECT_EQ(pane.call()->text(), u"Select a station in the table");
    // The empty pane stays as it is through refreshes, but not through a language switch.
    h.app().table().refresh();
    chooseLanguage(0);
    EXPECT_EQ(pane.call()->text(), u"Eine Station in der Tabelle auswählen");
    EXPECT_EQ(pane.accessibleName(), u"Stationsdetails");
}

// Entry 1 of the splitter's sizes is the detail pane. Its width has to survive a restart both when
// open and when folded away, because a stored 0 must not be taken for a missing value.
TEST_F(InsightTest, ThePaneCanBeFoldedAwayAndStaysSo)
{
    QSplitter &splitter = *main().tableSplitter();
    EXPECT_TRUE(splitter.isCollapsible(1));
    EXPECT_EQ(splitter.sizes().at(1), 0) << "folded away at the first launch";
    // QSplitter shares out the space it really has, so the width asked for may not be the width
    // given. The test reads back the real one and compares with that after the restart.
    splitter.setSizes({200, 120});
    const int opened = splitter.sizes().at(1);
    ASSERT_GT(opened, 0);
    // terminate() comes before rebuild(), so the program goes through its regular end before the
    // windows are made anew.
    desktop().terminate();
    rebuild();
    EXPECT_EQ(main().tableSplitter()->sizes().at(1), opened) << "kept across a restart";
    main().tableSplitter()->setSizes({400, 0});
    desktop().terminate();
    rebuild();
    EXPECT_EQ(main().tableSplitter()->sizes().at(1), 0) << "folded away again";
}

// The plot is drawn into an image without a window on screen, and its pixels are read at places
// that position() works out. The points of one direction are joined only if they lie less than 120
// s apart.
TEST(SnrPlotPainting, JoinsNeighboursLessThanTwoMinutesApartOnly)
{
    // A fixed time keeps the picture the same on each run.
    const Timestamp now = timestampFromMillis(1797402541000);
    const auto at = [now](int secondsAgo, int snr) {
        // A point stores whole seconds since the epoch in 32 bits. For 1200 s ago that is
        // 1797402541 - 1200 = 1797401341.
        return StationHistory::Point{quint32(millisSinceEpoch(now) / 1000 - secondsAgo), qint16(snr)};
    };
    SnrPlot plot;
    plot.resize(420, 170);
    // 60 s apart: joined; 180 s apart: a gap. The reported side has one lone point.
    const QList<StationHistory::Point> received{at(1200, -15), at(1140, -15), at(600, -15), at(420, -15)};
    plot.setHistory(received, {at(300, 3)}, now);
    const QImage image = plot.grab().toImage();
    // position() answers in widget coordinates, while the image has device pixels. On a screen
    // with ratio 2 the point (100, 50) is read at (200, 100).
    const auto colourAt = [&](QPointF point) { return image.pixelColor((point * image.devicePixelRatio()).toPoint()); };
    // The strongest colour within a pixel of a point: an antialiased line may fall between two.
    const auto inkNear = [&](QPointF point) {
        // The search starts from white and keeps the pixel with the least red among nine. The
        // colour of the received side has little red, so less red means more ink.
        QColor ink = Qt::white;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const QColor c = colourAt(point + QPointF(dx, dy)); c.red() < ink.red())
                    ink = c;
        return ink;
    };
    // Joined points have a straight line between them, so the middle between two of them must
    // carry ink if they are joined.
    const auto midpoint = [&](int a, int b) { return (plot.position(received[a]) + plot.position(received[b])) / 2; };

    const QColor joined = inkNear(midpoint(0, 1));
    EXPECT_LT(joined.red(), 60) << "the line of the joined pair";
    EXPECT_GT(joined.blue(), 150);
    // The comparison is with pure white, so nothing else may be drawn within a pixel of this spot
    // either.
    EXPECT_EQ(inkNear(midpoint(2, 3)), QColor(Qt::white)) << "a gap of three minutes stays open";
    const QColor point = colourAt(plot.position(received[3]));
    EXPECT_GT(point.blue(), 150) << "the point itself is drawn";
    const QColor reported = colourAt(plot.position(at(300, 3)));
    EXPECT_GT(reported.red(), 200) << "the other direction in its own colour";
    EXPECT_LT(reported.blue(), 60);
}
