// The windows' controls: their states from stored values, the settings window, the receive
// log's controls, the place of the main window and starting at launch.

#include "DesktopFixture.h"
#include "support/EventLoop.h"
#include "ui/CallingFilterPopover.h"
#include "ui/CallingHeaderView.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

namespace {

using ControlsTest = DesktopFixture;

// Drives the main window, the settings window and the calling filter popover, and compares what
// they show with the preferences and the reception state behind them. A stored value is tested by
// writing it to h.preferences() and calling rebuild(), after which the controls are fetched again.
// Typing is imitated by setText() followed by an emitted textEdited or editingFinished, since
// QLineEdit sends neither from setText(). StoredValues runs one test body over a table of cases,
// while the other tests use the desktop fixture directly.
class StoredValues;

// One row of the table: store writes a preference, shown reads an index back from the rebuilt
// controls, and expected is that index. The struct takes StoredValues by reference and
// StoredValues has this struct as its parameter, hence the declaration ahead of both.
struct StoredValueCase {
    // Becomes part of the test's name in gtest, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char *name;
    std::function<void(Preferences &)> store;
    std::function<int(StoredValues &)> shown;
    int expected;
};

// Joins the desktop with the table row, so that one body can use both h and GetParam(). The
// accessors are public because the lambdas below call them from outside the class.
class StoredValues : public DesktopFixture, public ::testing::WithParamInterface<StoredValueCase> {
public:
    int receiveMode() { return settings().receiveMode()->currentIndex(); }
    // The list starts at one minute, so the index is the minutes minus one: the default "5 Min."
    // sits at index 4.
    int reportAge() { return main().reportAge()->currentIndex(); }
    int callingFilter() { return desktop().filterPopover().filter()->currentIndex(); }
};

const auto receiveMode = [](StoredValues &f) { return f.receiveMode(); };
const auto reportAge = [](StoredValues &f) { return f.reportAge(); };
const auto callingFilter = [](StoredValues &f) { return f.callingFilter(); };

} // namespace

TEST_P(StoredValues, SelectTheirControls)
{
    // The value has to be stored before rebuild(), because the new windows are expected to pick it
    // up as they are set up.
    GetParam().store(h.preferences());
    rebuild();
    EXPECT_EQ(GetParam().shown(*this), GetParam().expected);
}

// Integers outside the range end at the nearest choice for two of the settings: receiveMode 7
// gives 2 and -1 gives 0, remoteMinutes 0 gives index 0 and 25 gives index 9. The calling filter
// falls back to its first choice instead, so 9 gives 0. Text is not converted to a number: "7"
// gives the default index 4, not 6. The last lambda takes the test name from the row.
INSTANTIATE_TEST_SUITE_P(
    Launch, StoredValues,
    ::testing::Values(
        StoredValueCase{"receiveMode7IsMulticast", [](Preferences &p) { p.setInteger("receiveMode", 7); }, receiveMode, 2},
        StoredValueCase{"receiveModeMinus1IsThisComputer", [](Preferences &p) { p.setInteger("receiveMode", -1); },
                        receiveMode, 0},
        StoredValueCase{"reportAge0IsOneMinute", [](Preferences &p) { p.setInteger("remoteMinutes", 0); }, reportAge, 0},
        StoredValueCase{"reportAge25IsTenMinutes", [](Preferences &p) { p.setInteger("remoteMinutes", 25); }, reportAge,
                        9},
        StoredValueCase{"reportAgeMissingIsFiveMinutes", [](Preferences &) {}, reportAge, 4},
        StoredValueCase{"reportAgeTextIsFiveMinutes", [](Preferences &p) { p.setText("remoteMinutes", "7"); }, reportAge,
                        4},
        StoredValueCase{"callingFilterOutOfRangeIsAll", [](Preferences &p) { p.setInteger("callingFilter", 9); },
                        callingFilter, 0},
        StoredValueCase{"callingFilterCQ", [](Preferences &p) { p.setInteger("callingFilter", 1); }, callingFilter, 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing is stored beforehand, so these values come from the program itself. The texts are
// compared in German and hold while the fixture runs the interface in that language.
TEST_F(ControlsTest, AnEmptyStoreGivesTheDefaults)
{
    EXPECT_EQ(main().callField()->text(), u"");
    EXPECT_EQ(settings().portField()->text(), u"2238");
    EXPECT_EQ(settings().forwardPort()->text(), u"2237");
    EXPECT_EQ(settings().multicastGroup()->text(), u"224.0.0.73");
    EXPECT_EQ(settings().multicastInterface()->text(), u"0.0.0.0");
    EXPECT_FALSE(settings().forwardToggle()->isChecked());
    EXPECT_FALSE(settings().enableReply()->isChecked());
    EXPECT_FALSE(settings().startOnLaunch()->isChecked());
    EXPECT_EQ(main().fallback()->currentText(), u"Band automatisch");
    EXPECT_EQ(main().reportAge()->currentText(), u"5 Min.");
    EXPECT_EQ(main().netLine()->text(), u"PSK Reporter: nicht gestartet");
    EXPECT_EQ(main().localLine()->text(), u"SDR-Control: wartet auf Empfangsdaten");
    EXPECT_EQ(settings().forwardStatus()->text(), u"Weiterleitung aus. Änderungen mit Starten / neu starten übernehmen.");
    EXPECT_EQ(main().countLine()->text(), u"0 Übereinstimmungen");
    EXPECT_FALSE(h.app().reception().listening()) << "nothing is received before Start";
}

// The call is trimmed and upper-cased at the start, and the result goes both into the field and
// into the preferences: " dl1abc " becomes "DL1ABC".
TEST_F(ControlsTest, StartTakesTheTypedCallAndShowsItNormalised)
{
    main().callField()->setText(" dl1abc ");
    emit main().callField()->textEdited(" dl1abc ");
    settings().portField()->setText("0"); // the harness: a free port
    emit settings().portField()->textEdited(settings().portField()->text());
    QTest::mouseClick(main().startButton(), Qt::LeftButton);
    EXPECT_TRUE(h.app().lastStartSucceeded());
    EXPECT_EQ(main().callField()->text(), u"DL1ABC");
    EXPECT_EQ(h.preferences().text("call"), u"DL1ABC");
    // The comparison stops before the port number, because with port 0 the system picks a
    // different free port on each run.
    EXPECT_TRUE(main().localLine()->text().startsWith(u"Wartet auf UDP-Daten an 127.0.0.1:"));
}

// "AA00Y" has five characters and so fits none of the accepted lengths 4, 6 and 8. The second half
// shows that a good locator takes the refusal back.
TEST_F(ControlsTest, ARefusedOwnLocatorTurnsTheFieldRed)
{
    main().ownLocatorField()->setText("AA00Y");
    emit main().ownLocatorField()->editingFinished();
    EXPECT_EQ(main().ownLocatorField()->palette().color(QPalette::Text), QColor(255, 59, 48));
    EXPECT_EQ(main().ownLocatorField()->toolTip(), u"Bitte einen Locator mit 4, 6 oder 8 Zeichen eingeben.");
    // A refused text must not reach the store at all, so the test asks for the key and not for its
    // value.
    EXPECT_FALSE(h.preferences().contains("ownLocator"));

    main().ownLocatorField()->setText("kn05bx");
    emit main().ownLocatorField()->editingFinished();
    EXPECT_EQ(main().ownLocatorField()->text(), u"KN05BX");
    EXPECT_EQ(main().ownLocatorField()->toolTip(), u"");
    EXPECT_EQ(h.preferences().text("ownLocator"), u"KN05BX");
}

// The window is opened once by the action and once by the button, and both ways must lead to the
// same object.
TEST_F(ControlsTest, OpeningTheSettingsTwiceKeepsOneWindowInPlace)
{
    desktop().settingsAction()->trigger();
    ASSERT_TRUE(settings().isVisible());
    const QPoint place(40, 30);
    settings().move(place);
    // The position is read back because the window system may not put the window exactly where
    // move() asked.
    const QPoint moved = settings().pos();
    QTest::mouseClick(main().settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(settings().isVisible());
    EXPECT_EQ(settings().pos(), moved) << "a visible settings window does not move";
    EXPECT_EQ(QApplication::topLevelWidgets().count(&settings()), 1);
    QTest::mouseClick(settings().closeButton(), Qt::LeftButton);
    EXPECT_FALSE(settings().isVisible());
    EXPECT_EQ(settings().size(), QSize(770, 880));
}

TEST_F(ControlsTest, ApplyClosesTheSettingsOnlyAfterASuccessfulStart)
{
    desktop().openSettings();
    QTest::mouseClick(settings().applyButton(), Qt::LeftButton);
    EXPECT_TRUE(settings().isVisible()) << "no callsign: the start is refused";
    EXPECT_EQ(settings().feedback()->text(), u"Bitte gültiges Rufzeichen und UDP-Port (1–65535) eingeben.");

    // The callsign is typed in the main window and the port in the settings window; a start from
    // either window needs both.
    main().callField()->setText("DL1ABC");
    emit main().callField()->textEdited("DL1ABC");
    settings().portField()->setText("0"); // the harness: a free port
    emit settings().portField()->textEdited(settings().portField()->text());
    QTest::mouseClick(settings().applyButton(), Qt::LeftButton);
    EXPECT_FALSE(settings().isVisible());
    EXPECT_TRUE(h.app().lastStartSucceeded());
}

TEST_F(ControlsTest, TheLogSwitchNeedsAFolder)
{
    // This function stands in for the folder dialog, and an empty string means the operator
    // cancelled it.
    settings().chooseFolder = [] { return QString(); };
    QTest::mouseClick(settings().logToggle(), Qt::LeftButton);
    EXPECT_FALSE(settings().logToggle()->isChecked()) << "cancelled: the switch goes off again";
    EXPECT_FALSE(h.app().reception().receiveLogEnabled());
    // Checked first, so that the false below is known to be a stored value and not a missing key.
    ASSERT_TRUE(h.preferences().contains("udpLogEnabled"));
    EXPECT_FALSE(h.preferences().boolean("udpLogEnabled"));

    // The 150 characters make the path too long for the label, yet stay within the usual limit for
    // one folder name.
    const QString folder = h.directory() + "/" + QString(150, u'x') + "/receive-log";
    QDir().mkpath(folder);
    settings().chooseFolder = [folder] { return folder; };
    QTest::mouseClick(settings().logToggle(), Qt::LeftButton);
    EXPECT_TRUE(settings().logToggle()->isChecked());
    EXPECT_TRUE(h.app().reception().receiveLogWriting());
    EXPECT_EQ(h.app().reception().receiveLogFolder(), folder);
    EXPECT_TRUE(h.preferences().boolean("udpLogEnabled"));
    // The label shows a shortened path, so the tooltip is where the full one can be read.
    EXPECT_EQ(settings().logFolder()->toolTip(), folder);
    const QString shown = settings().logFolder()->text();
    EXPECT_TRUE(shown.contains(u'…')) << "a long path is shortened in the middle: " << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"receive-log"));

    QTest::mouseClick(settings().logToggle(), Qt::LeftButton);
    EXPECT_FALSE(h.app().reception().receiveLogEnabled());
    EXPECT_EQ(h.app().reception().receiveLogFolder(), folder) << "switching off keeps the folder";
}

TEST_F(ControlsTest, TheWindowComesBackWhereTheOperatorLeftIt)
{
    main().resize(1300, 720);
    main().move(60, 50);
    desktop().terminate();
    ASSERT_TRUE(h.preferences().contains("mainWindowGeometry"));
    rebuild();
    EXPECT_EQ(main().size(), QSize(1300, 720));

    // The unreadable text is written after terminate(), which would otherwise put the real
    // geometry in its place.
    desktop().terminate();
    h.preferences().setText("mainWindowGeometry", "not a geometry");
    rebuild();
    const QRect screen = main().screen()->availableGeometry();
    EXPECT_EQ(main().size(), main().defaultSize(screen, main().screen()->geometry().height()));
    // QRect::center() works in whole pixels, so a difference of up to two is accepted.
    EXPECT_NEAR(main().frameGeometry().center().x(), screen.center().x(), 2) << "centred when nothing usable is saved";
}

TEST_F(ControlsTest, StartOnLaunchPressesStartOnceShown)
{
    h.preferences().setText("call", "DL1ABC");
    h.preferences().setText("port", "0"); // the harness: a free port
    h.preferences().setBoolean("startOnLaunch", true);
    rebuild();
    EXPECT_TRUE(settings().startOnLaunch()->isChecked());
    // rebuild() alone must not start the reception. This check has to stay ahead of waitUntil(),
    // during which the start takes place.
    EXPECT_FALSE(h.app().lastStartSucceeded()) << "not before the window is shown";
    ASSERT_TRUE(waitUntil([&] { return h.app().lastStartSucceeded(); }));
    EXPECT_TRUE(h.app().reception().listening());

    QTest::mouseClick(settings().startOnLaunch(), Qt::LeftButton);
    EXPECT_FALSE(h.preferences().boolean("startOnLaunch"));
}

TEST_F(ControlsTest, TheCallingFilterPopoverSetsTheFilterAndItsIcon)
{
    QToolButton *button = main().header()->filterButton();
    EXPECT_EQ(button->toolTip(), u"Ruf-Filter: Alle");
    QTest::mouseClick(button, Qt::LeftButton);
    CallingFilterPopover &popover = desktop().filterPopover();
    ASSERT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.size(), QSize(250, 95));
    popover.filter()->setCurrentIndex(1);
    // QComboBox sends activated for a choice made by the user but not for setCurrentIndex(), so
    // the test sends it itself; the popover is expected to close and apply the filter on it.
    emit popover.filter()->activated(1);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(h.app().table().store().callingFilter(), CallingFilter::cq);
    EXPECT_EQ(h.preferences().integer("callingFilter"), 1);
    EXPECT_EQ(button->toolTip(), u"Ruf-Filter: Nur CQ");
    EXPECT_EQ(button->accessibleName(), u"Ruf-Filter: Nur CQ");
}

TEST_F(ControlsTest, TheWindowsCarryTheApplicationIcon)
{
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // A QIcon made from a file name is not null even when the file cannot be read, so a pixmap is
    // requested as well.
    EXPECT_FALSE(QApplication::windowIcon().pixmap(48, 48).isNull());
}

TEST_F(ControlsTest, AFailedSaveShowsARedLineUntilASaveSucceeds)
{
    QLabel *line = main().preferencesLine();
    // isHidden() tells the state of the line itself, whereas isVisible() would also depend on the
    // window around it being shown.
    EXPECT_TRUE(line->isHidden()) << "nothing to say about a clean file";

    // A folder in the file's place: the save fails.
    const QString file = h.preferences().file();
    h.preferences().flush();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    // The age changes from the default 5 to 3 here and to 4 further down, so both times there is a
    // new value to save. The save may come later than the call, hence the wait.
    app().table().setReportAge(std::chrono::minutes(3));
    ASSERT_TRUE(waitUntil([&] { return !line->isHidden(); }));
    EXPECT_TRUE(line->text().startsWith(u"Einstellungen nicht gespeichert: ")) << line->text().toStdString();
    EXPECT_EQ(line->palette().color(QPalette::WindowText), Theme::kSystemRed);

    // rmdir() removes nothing but an empty folder, so it also proves that the failed save left no
    // file inside.
    ASSERT_TRUE(QDir().rmdir(file));
    app().table().setReportAge(std::chrono::minutes(4));
    ASSERT_TRUE(waitUntil([&] { return line->isHidden(); })) << "saved again";
}
