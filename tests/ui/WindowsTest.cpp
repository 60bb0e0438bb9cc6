// The program's windows as a whole: what a screen reader is told about each, the keys that
// work from every one of them, and where the maps open.

#include "DesktopFixture.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "ui/BandReachLine.h"
#include "ui/BandReportersModel.h"
#include "ui/BandReportersPopover.h"
#include "ui/CallingFilterPopover.h"
#include "ui/MatchCellDelegate.h"
#include "ui/MatchTableModel.h"
#include "ui/dxcc/DXCCWindow.h"
#include "ui/map/MapPlacement.h"
#include "ui/map/MapWindow.h"
#include "ui/map/MapWindows.h"
#include "ui/map/ReachMapWindow.h"

#include <QAccessible>
#include <QJsonObject>
#include <QSignalSpy>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QHelpEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Checks the windows against each other and against the main window: accessible names, shared
// keys, placement and the ways from one to the next. The tests put stations in through decodes and
// reports, open windows through the desktop object, and then read the live widgets, their models
// or the accessibility interface. Stations must be in the table before a map of them is opened.
// Key tests first wait for their window to become active, since shortcuts go to the active window.
// Expected texts are German.
class WindowsTest : public DesktopFixture {
protected:
    void SetUp() override { startOn20m(); }

    // The key fixes band and mode at 20m and FT8, so the call must have been decoded there. The
    // assertion ends this helper and not the test.
    void openPathMapOf(const QString &call)
    {
        desktop().maps().openPathMap(Key{call, "20m", "FT8"});
        ASSERT_TRUE(desktop().maps().pathWindow());
    }

    void withOwnLocator()
    {
        main().ownLocatorField()->setText("JO62QM");
        // setText() does not emit editingFinished(), which normally follows Return or loss of
        // focus, so it is sent by hand to make the field take effect.
        emit main().ownLocatorField()->editingFinished();
    }

    // Returns the result instead of asserting, so that the caller can stop its own test when the
    // window never becomes active.
    static bool activate(QWidget &window)
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

TEST_F(WindowsTest, EveryWindowIsAnnouncedAsAWindowWithItsTitle)
{
    withOwnLocator();
    send(h.decode("CQ K1ABC FN42"));
    spot("K1ABC");
    desktop().openSettings();
    desktop().openDXCC();
    openPathMapOf("K1ABC");
    // Takes the area from the first row, here K1ABC's, and dereferences it, so that row must have
    // one; the expected name "United States" follows from it.
    desktop().maps().openAreaMap(*h.app().table().rows().first().dx);
    desktop().showCallingFilter();
    // The path map's expected name is its own title, so that row checks that both agree and leaves
    // the wording open.
    const struct {
        const char *what;
        QWidget *window;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {"main window", &main(), QAccessible::Window, "Quorvel – direkt aus deinem Empfang"},
        {"settings", &settings(), QAccessible::Window, "Einstellungen"},
        {"DXCC", desktop().dxccWindow()->window(), QAccessible::Window, "DXCC – Bestätigungen und Zuordnungen"},
        {"path map", desktop().maps().pathWindow(), QAccessible::Window, desktop().maps().pathWindow()->windowTitle()},
        {"area map", desktop().maps().areaMapWindow(), QAccessible::Window, "United States"},
        {"calling filter", &desktop().filterPopover(), QAccessible::Dialog, "Ruf-Filter"},
        {"band list", main().bandReach()->reporters(), QAccessible::Dialog, "20m: 1 Station hört dich"},
    };
    // The table above holds just a pointer to the list, so showing the band now is early enough:
    // the loop reads the name afterwards.
    main().bandReach()->reporters()->showBand("20m", main().bandReach());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), c.role);
        EXPECT_EQ(window->text(QAccessible::Name), c.name);
    }
}

TEST_F(WindowsTest, SettingsAndQuitKeysWorkFromEveryWindow)
{
    desktop().openDXCC();
    QWidget &dxcc = *desktop().dxccWindow()->window();
    // Without an active window the key press would not reach the shortcut, and the failure would
    // look like a missing key.
    ASSERT_TRUE(activate(dxcc));
    QTest::keyClick(&dxcc, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(settings().isVisible()) << "Ctrl+, from the DXCC window";

    ASSERT_TRUE(activate(settings()));
    // Ctrl+Q from the settings window ends the event loop, and so the program, with status 0.
    QTimer::singleShot(0, &settings(), [this] { QTest::keyClick(&settings(), Qt::Key_Q, Qt::ControlModifier); });
    // If Ctrl+Q did nothing, exec() would never return. After 10 s the watchdog ends it with
    // status 7, which cannot be mistaken for the expected 0.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    watchdog.start(10s);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST_F(WindowsTest, MapsOpenBesideTheMainWindow)
{
    // With a map 840 wide and a gap of 8, the first case gives x = 100 + 1100 + 8 = 1208, and 1208
    // + 840 = 2048 still fits into 2560. In the second, 2400 + 8 + 840 = 3248 does not, so the map
    // goes left: 1300 − 8 − 840 = 452.
    const QSize map(840, 580);
    // In the third case 900 + 580 passes the screen's bottom at 1400, so y becomes 1400 − 580 =
    // 820. In the fourth the right would need 2248 of 1920 and the left would start at −548, so
    // there is no position. The last counts from the second screen's own left edge: 3108 + 840 =
    // 3948 lies within 1920 + 2560 = 4480.
    const struct {
        const char *where;
        QRect main;
        QRect screen;
        std::optional<QPoint> expected;
    } cases[] = {
        {"right, level with the main window", {100, 50, 1100, 900}, {0, 0, 2560, 1400}, QPoint(1208, 50)},
        {"left when the right has no room", {1300, 80, 1100, 900}, {0, 0, 2560, 1400}, QPoint(452, 80)},
        {"moved up to stay on the screen", {100, 900, 1100, 400}, {0, 0, 2560, 1400}, QPoint(1208, 820)},
        {"centred when neither side has room", {300, 50, 1100, 900}, {0, 0, 1920, 1040}, std::nullopt},
        {"on a second screen", {2000, 100, 1100, 800}, {1920, 0, 2560, 1400}, QPoint(3108, 100)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(besideMainWindow(c.main, map, c.screen), c.expected);
    }
}

TEST_F(WindowsTest, AMovedMapOpensThereAgain)
{
    withOwnLocator();
    send(h.decode("CQ K1ABC FN42"));
    send(h.decode("CQ W1XYZ FN31"));
    spot("K1ABC");
    spot("W1XYZ");
    openPathMapOf("K1ABC");
    // Stands for the operator dragging the window away from where it opened.
    desktop().maps().pathWindow()->move(40, 30);
    openPathMapOf("W1XYZ");
    // The window is asked for again after the second opening, so the check holds whether it was
    // reused or replaced.
    EXPECT_EQ(desktop().maps().pathWindow()->pos(), QPoint(40, 30));
    // Shows that the second station's map really opened; the position alone would also match if
    // nothing had happened.
    EXPECT_TRUE(desktop().maps().pathWindow()->windowTitle().contains(u"W1XYZ"));
}

TEST_F(WindowsTest, TheBandListInformsAndLeavesTheBandAlone)
{
    withOwnLocator();
    // Reporters of 20 m at different distances from JO62QM, one on another band, one too old.
    spot("K1ABC", -12, 30);   // FN42: about 6,200 km
    // Feeds a raw report so that call, locator, time and strength can all be set; a sending time
    // 20 s before now gives the age "vor 20 s" expected below.
    h.app().feed().readSpot(spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", "VK2DX"}, {"b", "20m"}, {"md", "FT8"},
                                             {"t_tx", secondsSinceEpoch(h.clock().now()) - 20}, {"rl", "QF56"},
                                             {"rp", -18}}));
    h.app().feed().readSpot(spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", "OH2BH"}, {"b", "20m"}, {"md", "FT8"},
                                             {"t_tx", secondsSinceEpoch(h.clock().now()) - 5}, {"rl", "KP20"},
                                             {"rp", 3}}));
    spot("JA1XYZ", -10, 20, "40m");
    spot("G4AAA", -10, 400); // older than the report age
    // Brings the reports into the table's current state before the band's button is used.
    h.app().table().refresh();
    QToolButton *twenty = main().bandReach()->bandButton("20m");
    ASSERT_NE(twenty, nullptr);
    QTest::mouseClick(twenty, Qt::LeftButton);

    BandReportersPopover &list = *main().bandReach()->reporters();
    ASSERT_TRUE(list.isVisible());
    QStringList calls;
    for (int row = 0; row < list.model().rowCount(); ++row)
        calls.append(list.model().index(row, 0).data().toString());
    // The order is by falling distance and not by arrival, as K1ABC was fed in first. The 40m
    // report and the one 400 s old are absent.
    EXPECT_EQ(calls, (QStringList{"VK2DX", "K1ABC", "OH2BH"})) << "the farthest first";
    const auto text = [&list](int row, BandReportersModel::Column column) {
        return list.model().index(row, int(column)).data().toString();
    };
    EXPECT_EQ(text(0, BandReportersModel::Column::entity), u"Australia");
    EXPECT_EQ(text(0, BandReportersModel::Column::snr), u"-18 dB");
    EXPECT_EQ(text(0, BandReportersModel::Column::age), u"vor 20 s");
    // Checks the unit and leaves the figure open.
    EXPECT_TRUE(text(0, BandReportersModel::Column::distance).endsWith(u" km"));
    EXPECT_FALSE(list.model().index(1, int(BandReportersModel::Column::entity)).data(Qt::DecorationRole).isNull())
        << "a flag beside the entity";
    EXPECT_EQ(list.title(), u"20m: 3 Stationen hören dich");

    // While open it follows the tick without resetting the list under the operator's eyes.
    QSignalSpy resets(&list.model(), &QAbstractItemModel::modelReset);
    // One second more turns 20 s into 21 s, so the age text proves that the open list was updated.
    h.clock().advance(1s);
    h.app().table().refresh();
    EXPECT_EQ(text(0, BandReportersModel::Column::age), u"vor 21 s");
    // A model reset makes a view drop its selection, so updates have to arrive as changes to
    // existing rows.
    EXPECT_EQ(resets.count(), 0);

    // Clicking a band here is for information; neither the chooser nor the reception's fallback
    // band may take it over.
    EXPECT_EQ(main().fallback()->currentIndex(), 0) << "the band chooser stays automatic";
    EXPECT_FALSE(h.app().reception().fallbackBand());
    // The key goes to the list inside the popover, and the whole popover has to close.
    QTest::keyClick(list.list(), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible()) << "Escape closes the list";

    // The list's link opens the reach map on its band.
    QTest::mouseClick(twenty, Qt::LeftButton);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.showOnMapButton()->text(), u"Auf der Karte zeigen");
    QTest::mouseClick(list.showOnMapButton(), Qt::LeftButton);
    EXPECT_FALSE(list.isVisible());
    const ReachMapWindow *reach = desktop().maps().reachWindow();
    ASSERT_NE(reach, nullptr);
    EXPECT_TRUE(reach->isVisible());
    EXPECT_EQ(reach->bandChooser()->currentText(), u"20m");
}

TEST_F(WindowsTest, TheBadgeTipShowsOverTheBadgeOnly)
{
    send(h.decode("CQ JA1ABC PM95"));
    spot("JA1ABC");
    const QModelIndex callCell = desktop().model().index(rowOf("JA1ABC"), int(MatchColumn::call));
    const QRect cell = table().visualRect(callCell);
    // Asks the delegate where the badge is, so the test follows the layout instead of assuming a
    // position.
    const QRect badge = MatchCellDelegate::badgeRect(cell, callCell);
    // An empty rectangle would mean no badge, and its centre would be no useful point to test.
    ASSERT_FALSE(badge.isEmpty());
    // Returns the tip shown at a point of the viewport, or an empty string when none appears.
    const auto tipAt = [this](const QPoint &point) {
        QToolTip::hideText(); // a tip fades out a moment later
        // Waits until the previous tip is gone, or its text could be taken for an answer to the
        // new request. EXPECT is used because ASSERT cannot stand in a lambda that returns a
        // value.
        EXPECT_TRUE(waitUntil([] { return !QToolTip::isVisible(); }, 2s));
        QHelpEvent help(QEvent::ToolTip, point, table().viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(table().viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tipAt(badge.center()), u"Neues DXCC-Gebiet");
    EXPECT_EQ(tipAt(QPoint(cell.left() + 10, cell.center().y())), u"") << "over the call itself";
    // Two pixels inside the right edge is still the same cell but past the badge, so the tip must
    // depend on the badge's rectangle and not on the cell.
    EXPECT_EQ(tipAt(QPoint(cell.right() - 2, cell.center().y())), u"") << "beside the badge";
    QToolTip::hideText();
}
