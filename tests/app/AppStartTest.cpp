/*
 * Drives a whole App from launch to termination and judges it by its status lines, the stored
 * preferences and whether the UDP input listens. Launch tests write preferences, restart the
 * harness and look at what the new run made of them. Start tests hand over a SettingsControls and
 * call start(), which checks the settings, opens the port and stores them on success; a refused or
 * failed start has to leave store and input as they were. Tables of cases build a new harness or
 * App in each round, so no case sees what another stored.
 */
#include "AppHarness.h"
#include "support/LoopbackSocket.h"
#include "support/EventLoop.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>

using namespace quorvel;
using namespace quorvel::test;

TEST(AppLaunch, StartsFromAnEmptyStoreWithTheDefaults)
{
    AppHarness h;
    App &app = h.app();
    // This shows that launch leaves a default SettingsControls as it is; the literals below pin
    // the defaults themselves, so a changed default port or group has to be changed here too.
    EXPECT_EQ(app.controls(), SettingsControls{});
    EXPECT_EQ(app.controls().port, u"2238");
    EXPECT_EQ(app.controls().forwardPort, u"2237");
    EXPECT_EQ(app.controls().multicastGroup, u"224.0.0.73");
    EXPECT_EQ(app.controls().multicastInterface, u"0.0.0.0");
    EXPECT_FALSE(app.table().replyEnabled());
    EXPECT_FALSE(app.reception().fallbackBand());
    // The age is kept in minutes and the index counts from zero: 5 - 1 = 4. The store works in
    // seconds, 5 × 60 = 300.
    EXPECT_EQ(int(app.table().reportAge().count()) - 1, 4);
    EXPECT_EQ(app.table().store().remoteWindow(), seconds(300));
    EXPECT_EQ(app.reception().forwardStatus().en, u"Forwarding off. Apply changes with Start / restart.");
    EXPECT_EQ(app.reception().status().en, u"SDR-Control: waiting for reception data");
    EXPECT_EQ(UIStrings::text(feedStateText(app.feed().state())), u"PSK Reporter: not started");
    EXPECT_EQ(app.table().countLine().en, u"0 matches");
    EXPECT_FALSE(app.reception().listening()) << "nothing listens before Start";
}

// Numbers out of range are pulled to the nearest end, while a value of the wrong type gives the
// default. For remoteMinutes, 0 becomes 1 minute (index 0), 25 becomes 10 (index 9), and the text
// "7" is not parsed but gives 5 (index 4).
TEST(AppLaunch, ReadsAndClampsStoredSettings)
{
    struct Case {
        const char *name;
        std::function<void(Preferences &)> store;
        int receiveMode;
        int reportAgeIndex;
    };
    const Case cases[] = {
        {"receive mode 7 is multicast", [](Preferences &p) { p.setInteger("receiveMode", 7); }, 2, 4},
        {"receive mode -1 is local", [](Preferences &p) { p.setInteger("receiveMode", -1); }, 0, 4},
        {"report age 0 is one minute", [](Preferences &p) { p.setInteger("remoteMinutes", 0); }, 0, 0},
        {"report age 25 is ten minutes", [](Preferences &p) { p.setInteger("remoteMinutes", 25); }, 0, 9},
        {"report age as text is five minutes", [](Preferences &p) { p.setText("remoteMinutes", "7"); }, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        c.store(h.preferences());
        h.restart();
        EXPECT_EQ(h.app().controls().receiveMode, c.receiveMode);
        EXPECT_EQ(int(h.app().table().reportAge().count()) - 1, c.reportAgeIndex);
    }

    AppHarness h;
    // An unaccepted filter or sort column falls back to the default, unlike receiveMode above: 7
    // becomes all and is not pulled to the last filter.
    h.preferences().setInteger("callingFilter", 7);
    h.preferences().setText("sortColumn", "distance");
    h.preferences().setText("fallback", "40m");
    h.restart();
    EXPECT_EQ(h.app().table().store().callingFilter(), CallingFilter::all);
    EXPECT_EQ(h.app().table().store().sort(), MatchSort::recent);
    EXPECT_EQ(h.app().reception().fallbackBand(), u"40m");
}

TEST(AppStart, ValidatesTheSettingsBeforeAnythingChanges)
{
    const QString callPort = "Please enter a valid callsign and UDP port (1–65535).";
    const QString forward = "Choose a different valid GridTracker port (e.g. input 2238, destination 2237).";
    struct Case {
        const char *name;
        SettingsControls controls;
        QString ownLocator = {};
        QString line = {}; // empty: accepted
    };
    // The harness lets port 0 stand for a free one, so the accepted starts bind whatever port
    // the system gives; the refused ones bind nothing, so their port may be any number.
    const Case cases[] = {
        {"lower-case call with blanks", {.call = " dl1abc ", .port = "0"}},
        {"plus sign before the port", {.call = "DL1ABC", .port = "+0"}},
        {"invalid call", {.call = "K1", .port = "2238"}, {}, callPort},
        {"port with a leading blank", {.call = "DL1ABC", .port = " 2238"}, {}, callPort},
        {"port 65536", {.call = "DL1ABC", .port = "65536"}, {}, callPort},
        {"empty port", {.call = "DL1ABC", .port = ""}, {}, callPort},
        {"forward port equal to the input", {.call = "DL1ABC", .port = "2238", .forwardEnabled = true, .forwardPort = "2238"}, {}, forward},
        {"forward port empty", {.call = "DL1ABC", .port = "0", .forwardEnabled = true, .forwardPort = ""}, {}, forward},
        {"forward port empty while off", {.call = "DL1ABC", .port = "0", .forwardEnabled = false, .forwardPort = ""}},
        {"own locator refused", {.call = "DL1ABC", .port = "0"}, "AA00Y", "Enter a 4-, 6- or 8-character locator."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        // start() works on the locator text and the controls set before it. The refused locator
        // comes with a valid call and port, so it has to stop the start by itself.
        h.app().setOwnLocatorText(c.ownLocator);
        h.app().setControls(c.controls);
        h.app().start();
        EXPECT_EQ(h.app().lastStartSucceeded(), c.line.isEmpty());
        if (c.line.isEmpty()) {
            // Port 0 leaves the number to the system, so it is read after the start; the status
            // line must name this number and not the 0 that was typed.
            const quint16 bound = h.app().reception().listeningPort();
            EXPECT_NE(bound, 0);
            EXPECT_EQ(h.app().reception().status().en, "Waiting for UDP data at 127.0.0.1:" + QString::number(bound));
            // The call is trimmed and put in upper case, " dl1abc " becoming DL1ABC, whereas the
            // port keeps its text: "+0" is accepted as 0 and stored with the plus sign.
            EXPECT_EQ(h.app().controls().call, u"DL1ABC") << "written back normalised";
            EXPECT_EQ(h.preferences().text("call"), u"DL1ABC");
            EXPECT_EQ(h.preferences().text("port"), c.controls.port) << "stored as typed";
            EXPECT_TRUE(h.app().reception().listening());
        } else {
            EXPECT_EQ(h.app().reception().status().en, c.line);
            EXPECT_FALSE(h.preferences().text("call")) << "nothing is stored";
            EXPECT_FALSE(h.app().reception().listening());
        }
        h.app().terminate();
    }
}

// Port 0 is out of range for the operator. Tests and tools may let it stand for a free port,
// which the waiting line then names.
TEST(AppStart, PortZeroIsRefusedUnlessAFreePortIsAskedFor)
{
    UIStrings::setEnglish(true);
    for (const bool freePort : {false, true}) {
        SCOPED_TRACE(freePort ? "a free port asked for" : "the operator's program");
        // The App is built by hand because the harness already lets port 0 through. The folder is
        // new in each round, so the check that nothing is stored begins with an empty store.
        QTemporaryDir dir;
        Preferences preferences(dir.path() + "/preferences.json");
        AppEnvironment environment;
        environment.zeroPortPicksAFreeOne = freePort;
        App app(preferences, offlineEnvironment(dir.path() + "/data", environment));
        app.launch();
        app.setControls({.call = "DL1ABC", .port = "0"});
        app.start();
        EXPECT_EQ(app.lastStartSucceeded(), freePort);
        EXPECT_EQ(app.reception().listening(), freePort);
        if (!freePort) {
            EXPECT_EQ(app.reception().status().en, u"Please enter a valid callsign and UDP port (1–65535).");
            EXPECT_FALSE(preferences.text("call")) << "nothing is stored";
        } else {
            const quint16 bound = app.reception().listeningPort();
            ASSERT_NE(bound, 0);
            EXPECT_EQ(app.reception().status().en, "Waiting for UDP data at 127.0.0.1:" + QString::number(bound));
            // The spy is connected before the datagram goes out, so the signal is counted however
            // soon it comes.
            QSignalSpy read(&app.reception(), &Reception::datagramRead);
            LoopbackSocket wsjtx;
            ASSERT_TRUE(wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", bound));
            EXPECT_TRUE(waitUntil([&] { return read.count() == 1; })) << "the port named is the one listening";
        }
        app.terminate();
    }
}

TEST(AppStart, NormalisesAndStoresTheOwnLocator)
{
    AppHarness h;
    h.app().setOwnLocatorText(" kn05bx ");
    h.app().changeOwnLocator();
    EXPECT_EQ(h.app().ownLocatorText(), u"KN05BX");
    EXPECT_EQ(h.preferences().text("ownLocator"), u"KN05BX");

    // Five characters are no valid length. The refusal sets an error and leaves the last good
    // locator in force, in the store as well as in ownLocator().
    h.app().setOwnLocatorText("AA00Y");
    h.app().changeOwnLocator();
    ASSERT_TRUE(h.app().ownLocatorError());
    EXPECT_EQ(h.app().ownLocatorError()->en, u"Enter a 4-, 6- or 8-character locator.");
    EXPECT_EQ(h.preferences().text("ownLocator"), u"KN05BX") << "a refused text stores nothing";
    EXPECT_EQ(h.app().ownLocator()->code(), u"KN05BX");

    // An empty text is accepted and means no locator: it clears the value in force and removes the
    // key from the store.
    h.app().setOwnLocatorText("");
    EXPECT_TRUE(h.app().saveOwnLocator());
    EXPECT_FALSE(h.app().ownLocator());
    EXPECT_FALSE(h.preferences().text("ownLocator"));
}

TEST(AppStart, APortHeldByAnotherProgramLeavesNothingOpen)
{
    // The holder has the port before the App asks for it, so opening it fails with EADDRINUSE
    // although the settings are valid.
    LoopbackSocket holder;
    ASSERT_TRUE(holder.ok());
    AppHarness h;
    // The forward port is only a destination, and nothing is sent to it.
    EXPECT_FALSE(h.startAs("DL1ABC", holder.port(), {.forwardEnabled = true, .forwardPort = "2247"}));
    EXPECT_EQ(h.app().reception().status().en,
              QStringLiteral("Unable to open UDP port (error %1). Is another app using it?").arg(EADDRINUSE));
    EXPECT_TRUE(h.app().reception().status().de.startsWith(u"UDP-Port kann nicht geöffnet werden: "));
    EXPECT_FALSE(h.app().reception().listening());
    // Passing the checks is not enough: storing, forwarding and the feed all depend on an open
    // port. Doing one of them before the port is open would fail here.
    EXPECT_FALSE(h.preferences().text("call"));
    EXPECT_EQ(h.app().reception().forwardStatus().en, u"Forwarding off. Apply changes with Start / restart.");
    EXPECT_EQ(UIStrings::text(feedStateText(h.app().feed().state())), u"PSK Reporter: not started") << "the feed stays stopped";
}

TEST(AppStart, ForwardingStatusFollowsTheSettings)
{
    AppHarness h;
    const quint16 forwardPort = 2247; // only a destination, and nothing is sent to it
    // 2247 differs from the default 2237, so the checks can tell the given port from a default.
    ASSERT_TRUE(h.startAs("DL1ABC", 0, {.forwardEnabled = true, .forwardPort = QString::number(forwardPort)}));
    EXPECT_EQ(h.app().reception().forwardStatus().en,
              QStringLiteral("Forwarding to GridTracker: 127.0.0.1:%1 · receive data only").arg(forwardPort));
    EXPECT_TRUE(h.preferences().boolean("forwardEnabled"));
    EXPECT_EQ(h.preferences().text("forwardPort"), QString::number(forwardPort));
}

TEST(AppLaunch, StartsTheWavelogSynchronizationWhenItIsAutomatic)
{
    AppHarness h;
    EXPECT_TRUE(h.app().wavelog().status().isEmpty()) << "automatic synchronization is off by default";
    EXPECT_FALSE(h.app().wavelog().busy());

    // The switch is read at launch, hence the restart. The status is checked without waiting, so
    // the missing connection must be noticed while launch runs.
    h.preferences().setBoolean(QStringLiteral("wavelogAuto"), true);
    h.restart();
    EXPECT_EQ(h.app().wavelog().status(), u"Please save Wavelog URL, station profile and API key.")
        << "launch ran the first synchronization, which found no connection";
}

TEST(AppPreferences, TellsWhatLoadingDroppedAndWhetherSavesFail)
{
    AppHarness h;
    EXPECT_EQ(h.app().preferencesStatus(), Bilingual()) << "nothing to say about a clean file";
    const QString file = h.preferences().file();
    h.preferences().flush(); // what the launch stored, so nothing overwrites the damage below
    {
        // The inner scope closes the file before restart() reads it. The JSON is well formed; one
        // entry has a text where its tag promises an integer, so that value is lost and the call
        // beside it survives.
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(R"({"format":"quorvel-preferences","version":1,"values":{"call":{"text":"DL1ABC"},)"
                      R"("remoteMinutes":{"integer":"seven"}}})");
    }
    h.restart();
    EXPECT_EQ(h.app().controls().call, u"DL1ABC") << "what reads is kept";
    const Bilingual loaded = h.app().preferencesStatus();
    EXPECT_TRUE(loaded.en.startsWith(u"Settings: 1 unreadable entry dropped, all others kept.")) << loaded.en.toStdString();
    EXPECT_TRUE(loaded.de.startsWith(u"Einstellungen: 1 unlesbarer Eintrag verworfen")) << loaded.de.toStdString();
    EXPECT_TRUE(loaded.en.contains(h.preferences().setAsideFile()));

    // A folder in the file's place: every save fails until it is gone.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    // A save needs a change to set it off and happens later, hence the wait. Using 7 and then 8
    // minutes makes both calls real changes.
    h.app().table().setReportAge(std::chrono::minutes(7));
    ASSERT_TRUE(waitUntil([&] { return h.app().preferencesStatus().en.startsWith(u"Settings not saved: "); }))
        << h.app().preferencesStatus().en.toStdString();
    EXPECT_TRUE(h.app().preferencesStatus().de.startsWith(u"Einstellungen nicht gespeichert: "));

    // rmdir() removes a folder only when it is empty, so this also shows that the failed save left
    // nothing inside. The message goes away with the next save that succeeds.
    ASSERT_TRUE(QDir().rmdir(file));
    h.app().table().setReportAge(std::chrono::minutes(8));
    ASSERT_TRUE(waitUntil([&] { return h.app().preferencesStatus() == Bilingual(); })) << "saved again";
    h.preferences().flush();
    // A second Preferences object reads the file itself, which shows that the 8 is on disk and not
    // just in the running App's memory; flush() has to come first.
    EXPECT_EQ(Preferences(file).integer("remoteMinutes"), 8) << "report age index 7: eight minutes";
}
