// The reach map: who reports hearing us, on the band chosen, as coloured dots on the world,
// following the core's tick, in both languages, with a click on a match selecting its row.

#include "DesktopFixture.h"

#include "app/App.h"
#include "common/UIStrings.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "ui/map/MapView.h"
#include "ui/map/MapWindows.h"
#include "ui/map/ReachMapWindow.h"
#include "ui/map/ReachTexts.h"
#include "ui/map/WebMercator.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Drives the reach map through the running desktop: tests feed reports in with spot(), open the
// window by its button, and read back what it holds, draws and says. The helpers look at two
// levels, the stations behind the map and the dots in its view, and dotCentre() joins them by
// index, so both lists must keep the same order. Time moves by advancing the fixture's clock, and
// a table refresh then lets old reports drop out. Expected texts are German until a test changes
// the language.
class ReachMapTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        h.preferences().setText("mapTileURL", QString()); // the outline alone
        // Setting the text and applying it are two steps; the marker title "DL1ABC · JO62QM"
        // checked below depends on both.
        app().setOwnLocatorText("JO62QM");
        app().changeOwnLocator();
        startOn20m();
    }

    // Throws instead of asserting, because GoogleTest's ASSERT macros need a function returning
    // void and this one has to return a reference.
    ReachMapWindow &openByButton()
    {
        QTest::mouseClick(main().reachMapButton(), Qt::LeftButton);
        ReachMapWindow *window = desktop().maps().reachWindow();
        if (!window)
            throw std::runtime_error("the Map button opened no reach map");
        return *window;
    }

    // Keeps the chooser's own order, since the tests check that the current band comes first.
    static QStringList bandItems(const ReachMapWindow &window)
    {
        QStringList items;
        for (int i = 0; i < window.bandChooser()->count(); ++i)
            items.append(window.bandChooser()->itemText(i));
        return items;
    }

    // Picks an entry as a user would. A failed assertion here leaves just this helper, and the
    // calling test runs on with the old choice.
    static void choose(QComboBox *chooser, const QString &text)
    {
        const int index = chooser->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        chooser->setCurrentIndex(index);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is sent by hand.
        emit chooser->activated(index);
    }

    // Sorted, so that a comparison checks which stations are there and not the order the map keeps
    // them in.
    static QStringList callsOn(const ReachMapWindow &window)
    {
        QStringList calls;
        for (const ReachStation &station : window.reach().stations)
            calls.append(station.key.call);
        calls.sort();
        return calls;
    }

    // Gives the first station with this call, or -1 when the map has none; callers that index
    // dots() with the result must know the station is present.
    static qsizetype indexOf(const ReachMapWindow &window, const QString &call)
    {
        for (qsizetype i = 0; i < window.reach().stations.size(); ++i)
            if (window.reach().stations[i].key.call == call)
                return i;
        return -1;
    }

    static QPoint dotCentre(const ReachMapWindow &window, const QString &call)
    {
        const qsizetype i = indexOf(window, call);
        // An absent station gives (-1, -1), a point outside the widget, so a click there cannot
        // land on another dot by chance.
        return i < 0 ? QPoint(-1, -1) : window.view().toWidget(window.view().dots()[i].projected).toPoint();
    }
};

// Allows each channel to differ by up to 11, so 100 against 111 still matches and 112 does not;
// the drawn pixel need not equal the colour exactly.
bool near(QRgb pixel, const QColor &colour)
{
    return qAbs(qRed(pixel) - colour.red()) < 12 && qAbs(qGreen(pixel) - colour.green()) < 12
        && qAbs(qBlue(pixel) - colour.blue()) < 12;
}

} // namespace

TEST_F(ReachMapTest, TheMapButtonOpensOneKeptWindowWithABandChooser)
{
    spot("K1ABC", -3, 10, "20m", "FN42");
    spot("JA1AA", -22, 20, "20m", "PM95");
    spot("VK2AB", -12, 30, "40m", "QF56");
    spot("W1OLD", -9, 400, "20m", "FN31"); // older than the report age of 5 minutes

    ReachMapWindow &window = openByButton();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), u"Reichweite – wer dich hört");
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Window);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Reichweite – wer dich hört");

    // The current band is moved to the front and not listed again; 40m follows the entry for all
    // bands because it has a report.
    EXPECT_EQ(bandItems(window), (QStringList{"20m", "Alle Bänder", "40m"})) << "the current band first";
    EXPECT_EQ(callsOn(window), (QStringList{"JA1AA", "K1ABC"}));
    EXPECT_EQ(window.view().dots().size(), 2);
    const QString summary = window.summary()->text();
    EXPECT_TRUE(summary.startsWith(u"2 Stationen · 2 Gebiete · am weitesten: JA1AA, ≈ ")) << summary.toStdString();
    // With two stations the median is the mean of both: (−3 + −22) / 2 = −12.5.
    EXPECT_TRUE(summary.endsWith(u" · Median-SNR −12.5 dB")) << summary.toStdString();
    ASSERT_EQ(window.view().markers().size(), 1);
    EXPECT_EQ(window.view().markers().first().title, u"DL1ABC · JO62QM");

    choose(window.bandChooser(), "Alle Bänder");
    // W1OLD stays out here too: choosing all bands lifts the band filter but not the age limit.
    EXPECT_EQ(callsOn(window), (QStringList{"JA1AA", "K1ABC", "VK2AB"}));
    choose(window.bandChooser(), "40m");
    EXPECT_EQ(callsOn(window), (QStringList{"VK2AB"}));
    EXPECT_TRUE(window.summary()->text().startsWith(u"1 Station · 1 Gebiet · ")) << window.summary()->text().toStdString();
    // Mode and band filter together. With no station left, the summary drops its farthest and
    // median parts and keeps the two zero counts.
    choose(window.modeChooser(), "FT4");
    EXPECT_TRUE(callsOn(window).isEmpty());
    EXPECT_EQ(window.summary()->text(), u"0 Stationen · 0 Gebiete");
    // Lifts the mode filter again; left on FT4 it would also empty the map in the checks on all
    // bands at the end.
    choose(window.modeChooser(), "Alle Betriebsarten");

    // One window, kept when closed: the button shows the same one again.
    window.close();
    EXPECT_FALSE(window.isVisible());
    // Compares addresses, so a second window with the same contents would fail.
    EXPECT_EQ(&openByButton(), &window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.bandChooser()->currentText(), u"40m") << "the band chosen stays";

    // Opened on a band from elsewhere, even one without reports yet.
    desktop().maps().openReachMapOn(QStringLiteral("15m"));
    EXPECT_EQ(desktop().maps().reachWindow(), &window);
    EXPECT_EQ(window.bandChooser()->currentText(), u"15m");
    EXPECT_TRUE(window.view().dots().isEmpty());
    // No band given means all bands, which brings back K1ABC, JA1AA and VK2AB.
    desktop().maps().openReachMapOn(std::nullopt);
    EXPECT_EQ(window.bandChooser()->currentText(), u"Alle Bänder");
    EXPECT_EQ(window.view().dots().size(), 3);
}

TEST_F(ReachMapTest, ReportsAgeOutAndArriveOnTheTickInTheSameMap)
{
    spot("K1ABC", -3, 10, "20m", "FN42");
    // At 250 s this report is still inside the limit of 300 s, so both stations show at first.
    spot("JA1AA", -22, 250, "20m", "PM95");
    ReachMapWindow &window = openByButton();
    const MapView *view = &window.view();
    EXPECT_EQ(callsOn(window), (QStringList{"JA1AA", "K1ABC"}));

    h.clock().advance(60s); // JA1AA's report is 310 s old now
    // Moving the clock does not redraw anything by itself; the refresh stands for the tick. K1ABC
    // is 70 s old by then and stays.
    app().table().refresh();
    EXPECT_EQ(callsOn(window), (QStringList{"K1ABC"}));
    EXPECT_TRUE(window.summary()->text().startsWith(u"1 Station · ")) << window.summary()->text().toStdString();

    spot("VK2AB", -12, 1, "20m", "QF56");
    EXPECT_EQ(callsOn(window), (QStringList{"K1ABC", "VK2AB"}));
    EXPECT_EQ(&window.view(), view) << "the map is kept, only its dots change";
}

TEST_F(ReachMapTest, DotsAreDrawnInTheColourOfTheirSnrAtTheirLocators)
{
    // One report for each colour step, with the step expected for it; −25 dB lies in the lowest,
    // which the legend gives as ≤ −20 dB.
    const struct {
        const char *call;
        int snr;
        const char *locator;
        int step;
    } reports[] = {
        {"K1ABC", -25, "FN42", 0}, {"JA1AA", -17, "PM95", 1}, {"VK2AB", -12, "QF56", 2},
        {"PY1AA", -7, "GG87", 3},  {"ZS6AA", -1, "KG44", 4},
    };
    for (const auto &r : reports)
        spot(r.call, r.snr, 10, "20m", r.locator);
    ReachMapWindow &window = openByButton();
    ASSERT_EQ(window.view().dots().size(), 5);
    // Renders the view into an image whose pixels can be read, in a format without transparency.
    const QImage image = window.view().grab().toImage().convertToFormat(QImage::Format_RGB32);

    QSet<QRgb> colours;
    for (const auto &r : reports) {
        SCOPED_TRACE(r.call);
        const QColor expected = ReachTexts::stepColour(r.step);
        colours.insert(expected.rgb());
        const Maidenhead locator = *Maidenhead::parse(QString::fromLatin1(r.locator));
        // The position is worked out from the locator and not taken from dots(), so a dot
        // projected to the wrong place is noticed.
        const QPoint at =
            window.view().toWidget(WebMercator::project({locator.latitude(), locator.longitude()})).toPoint();
        // Stops the test if the point lies outside the picture, where reading a pixel would have
        // no meaning.
        ASSERT_TRUE(image.rect().contains(at));
        EXPECT_TRUE(near(image.pixel(at), expected)) << QColor(image.pixel(at)).name().toStdString();
        // Outside the dot the map shows through.
        EXPECT_FALSE(near(image.pixel(at + QPoint(int(MapView::kRingRadius) + 4, 0)), expected));
    }
    // The set merges equal colours, so a size of five proves that no two steps share one.
    EXPECT_EQ(colours.size(), 5) << "five distinct steps";

    // The legend names every step and the ring.
    QStringList legend;
    for (const QLabel *entry : window.legend())
        legend.append(entry->accessibleName());
    // Five steps and one entry for the ring.
    EXPECT_EQ(legend.size(), 6);
    EXPECT_TRUE(legend.first().endsWith(u"≤ −20 dB"));
    EXPECT_TRUE(legend.last().endsWith(u"Ring: du hörst sie auch"));
}

TEST_F(ReachMapTest, AClickOnAMatchSelectsItsRowAndHoverNamesTheStation)
{
    // K1ABC is both heard and reporting us, which makes it a match with a row and a ring; W1XYZ
    // below has just the report.
    send(h.decode("CQ K1ABC FN42", -9));
    spot("K1ABC", -3, 10, "20m", "FN42");
    spot("W1XYZ", -12, 10, "20m", "EM10"); // reports us, but we do not hear it
    ASSERT_GE(rowOf("K1ABC"), 0);
    ReachMapWindow &window = openByButton();
    // Guards the indexing that follows, which pairs dots with stations by position.
    ASSERT_EQ(window.view().dots().size(), 2);
    EXPECT_TRUE(window.view().dots()[indexOf(window, "K1ABC")].ringed);
    EXPECT_FALSE(window.view().dots()[indexOf(window, "W1XYZ")].ringed);

    // Starts from an empty selection, so that a selected row can come from nothing but the click.
    table().clearSelection();
    QTest::mouseClick(&window.view(), Qt::LeftButton, {}, dotCentre(window, "W1XYZ"));
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty()) << "not a match: no row";
    QTest::mouseClick(&window.view(), Qt::LeftButton, {}, dotCentre(window, "K1ABC"));
    ASSERT_EQ(table().selectionModel()->selectedRows().size(), 1);
    // Checks the selection on both sides, the table view here and the core's own record of the
    // selected row next.
    EXPECT_EQ(table().selectionModel()->selectedRows().first().row(), rowOf("K1ABC"));
    EXPECT_EQ(app().table().selectedRow(), rowOf("K1ABC"));

    // A drag that starts on a dot moves the map and selects nothing.
    table().clearSelection();
    const QPoint from = dotCentre(window, "K1ABC");
    QTest::mousePress(&window.view(), Qt::LeftButton, {}, from);
    // A move event names no button as its cause but carries the left one as held down, which is
    // what marks it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(40, 0)), window.view().mapToGlobal(QPointF(from + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.view(), &move);
    QTest::mouseRelease(&window.view(), Qt::LeftButton, {}, from + QPoint(40, 0));
    EXPECT_TRUE(table().selectionModel()->selectedRows().isEmpty());

    // Worked out afresh, because the drag has moved the map and the dot is no longer at the
    // earlier point.
    const QPoint at = dotCentre(window, "K1ABC");
    // Sends the tooltip request directly, so the test need not wait for the hover delay.
    QHelpEvent hover(QEvent::ToolTip, at, window.view().mapToGlobal(at));
    QApplication::sendEvent(&window.view(), &hover);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.startsWith(u"K1ABC (FN42) · ")) << tip.toStdString();
    EXPECT_TRUE(tip.contains(u"\n−3 dB · ≈ ")) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(u" · 20m FT8 · vor 10 s")) << tip.toStdString();
    // The tooltip is shared by the whole application and would otherwise outlast this test.
    QToolTip::hideText();
}

TEST_F(ReachMapTest, SpeaksTheInterfaceLanguageAndNamesEveryControl)
{
    spot("K1ABC", -3, 10, "20m", "FN42");
    ReachMapWindow &window = openByButton();
    // Index 1 is English and 0 German. The window is already open, so its texts must change in
    // place.
    desktop().changeLanguage(1);
    EXPECT_EQ(window.windowTitle(), u"Reach – who hears you");
    EXPECT_EQ(window.accessibleName(), u"Reach – who hears you");
    EXPECT_EQ(main().reachMapButton()->text(), u"&Map");
    EXPECT_EQ(bandItems(window), (QStringList{"20m", "All bands"}));
    EXPECT_TRUE(window.summary()->text().startsWith(u"1 station · 1 entity · farthest: K1ABC, ≈ "))
        << window.summary()->text().toStdString();
    // A single station is both the farthest and the median, hence its own −3 dB.
    EXPECT_TRUE(window.summary()->text().endsWith(u" · median SNR −3 dB"));
    EXPECT_EQ(window.summary()->accessibleName(), QStringLiteral("Summary: ") + window.summary()->text()) << "names the count";

    // Walks all descendants, leaving out Qt's internal widgets, known by their qt_ prefix, and
    // those hidden within the window.
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->objectName().startsWith(u"qt_") || !widget->isVisibleTo(&window))
            continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        // A label with no text gets no pass here and still needs an accessible name of its own.
        if (accessible->role() == QAccessible::StaticText && !accessible->text(QAccessible::Name).isEmpty())
            continue; // a label names itself by its text
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    }

    desktop().changeLanguage(0);
    EXPECT_EQ(window.windowTitle(), u"Reichweite – wer dich hört");
    EXPECT_EQ(main().reachMapButton()->text(), u"&Karte");
    EXPECT_EQ(bandItems(window), (QStringList{"20m", "Alle Bänder"}));
}
