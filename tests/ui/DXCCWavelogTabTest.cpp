// The Wavelog tab of the DXCC window: the save action with and without a key, the automatic
// switch and the status line, against the synchronizer with keys kept in memory (the keychain
// itself is tested with the synchronizer).

#include "AppHarness.h"
#include "dxcc/Wavelog.h"
#include "support/MemoryKeyStore.h"
#include "dxcc/WavelogSync.h"
#include "support/EventLoop.h"
#include "ui/FlagImages.h"
#include "ui/dxcc/DXCCWindow.h"
#include "ui/dxcc/WavelogTab.h"
#include "web/WebTransport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the tab against a synchronizer whose keys live in memory, so the tests can look at the
// saved keys directly and make saving fail. The members are built from top to bottom and later
// ones refer to earlier ones, so their order matters: preferences and keys come before the
// synchronizer, and the synchronizer before the window. A test fills the fields, calls save() or
// clicks a button, and then compares the status line with the preferences and the keys.
class DXCCWavelogTabTest : public ::testing::Test {
protected:
    DXCCWavelogTabTest()
    {
        window.open();
    }
    // The language is shared by the whole process and one test switches it to English, so it is
    // set back for the tests that follow.
    ~DXCCWavelogTabTest() override { UIStrings::setEnglish(false); }

    WavelogTab &tab() { return *window.wavelogTab(); }
    // The save may end during the click or later. The spy is therefore connected first and its
    // count read before waiting, since wait() responds only to a further signal. A failed ASSERT
    // leaves this helper but not the test that called it.
    void save()
    {
        QSignalSpy saved(&tab(), &WavelogTab::wavelogSaved);
        QTest::mouseClick(tab().saveWavelogButton(), Qt::LeftButton);
        ASSERT_TRUE(saved.count() > 0 || saved.wait(5000)) << "the save did not end";
    }
    Preferences &preferences() { return h.preferences(); }

    AppHarness h{AppEnvironment{}, false};
    // The comma expression sets the language and then yields true. As a member it runs after the
    // harness and before the window is built, so the window starts with German texts.
    bool german = (UIStrings::setEnglish(false), true); // the harness chose English
    WebTransport transport;
    MemoryKeyStore keys;
    DXCCStore store{h.preferences(), h.directory() + u"/data"_s, h.clock()};
    WavelogSync sync{store, h.preferences(), transport, keys, h.clock()};
    Wavelog wavelog{sync};
    FlagImages flags{DXCC::resourceFolder(), h.directory() + u"/CustomFlags"_s};
    DXCCWindow window{h.app().dxcc(), wavelog, flags};
};

TEST_F(DXCCWavelogTabTest, SavingWithAKeyStoresItAndTheConnectionAndEmptiesTheKeyField)
{
    EXPECT_EQ(tab().waveKey()->echoMode(), QLineEdit::Password);
    tab().waveURL()->setText(u"https://log.example.org/index.php/"_s);
    // Profile numbers are sorted and repeated ones dropped: "7, 3,7" becomes "3,7".
    tab().waveProfiles()->setText(u"7, 3,7"_s);
    tab().waveKey()->setText(u"  wl-read-only-key \n"_s);
    save();
    EXPECT_EQ(tab().waveStatus()->text(), u"Verbindung gespeichert."_s);
    EXPECT_TRUE(tab().waveKey()->text().isEmpty());
    EXPECT_EQ(preferences().text(u"wavelogURL"_s), u"https://log.example.org/index.php"_s);
    EXPECT_EQ(preferences().text(u"wavelogProfiles"_s), u"3,7"_s);
    ASSERT_EQ(keys.keys.size(), 1);
    EXPECT_EQ(keys.keys.begin().value(), u"wl-read-only-key"_s) << "stored trimmed";
    // The entry's name ends with the cleaned profile list, which ties the key to these profiles.
    EXPECT_TRUE(keys.keys.begin().key().endsWith(u"|3,7"_s));

    // A blank key field keeps the saved key.
    save();
    EXPECT_EQ(tab().waveStatus()->text(), u"Verbindung gespeichert."_s);
    EXPECT_EQ(keys.keys.begin().value(), u"wl-read-only-key"_s);
}

TEST_F(DXCCWavelogTabTest, SavingWithoutAnyKeyAsksForOneAndABadAddressIsRefused)
{
    tab().waveURL()->setText(u"https://log.example.org"_s);
    tab().waveProfiles()->setText(u"1"_s);
    save();
    EXPECT_EQ(tab().waveStatus()->text(), u"Bitte API-Schlüssel eingeben."_s);
    // A refused save leaves the address unstored as well, so no half of a connection remains.
    EXPECT_FALSE(preferences().text(u"wavelogURL"_s));
    EXPECT_TRUE(keys.keys.isEmpty());

    tab().waveURL()->setText(u"http://log.example.org"_s);
    tab().waveKey()->setText(u"secret"_s);
    save();
    EXPECT_EQ(tab().waveStatus()->text(),
              u"Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und Schlüsselbundzugriff prüfen."_s);
    EXPECT_TRUE(keys.keys.isEmpty()) << "no key leaves for a plain-text address";
    // The typed key stays in the field, so the operator can correct the address without entering
    // it again.
    EXPECT_EQ(tab().waveKey()->text(), u"secret"_s);

    tab().waveURL()->setText(u"https://log.example.org"_s);
    // The address is valid now and the key is still in the field, so this failure comes from the
    // key store.
    keys.failSaves = true;
    save();
    EXPECT_EQ(tab().waveStatus()->text(),
              u"Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und Schlüsselbundzugriff prüfen."_s);
}

TEST_F(DXCCWavelogTabTest, TheStatusLineFollowsTheSynchronizerAndTheSwitchStoresAutomaticRuns)
{
    QTest::mouseClick(tab().syncButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !tab().waveStatus()->text().isEmpty(); }));
    EXPECT_EQ(tab().waveStatus()->text(), u"Bitte Wavelog-Adresse, Stationsprofil und API-Schlüssel speichern."_s);

    UIStrings::setEnglish(true);
    QTest::mouseClick(tab().fullSyncButton(), Qt::LeftButton);
    // The German text from the first run is still there, so waiting for a non-empty line would end
    // too early.
    EXPECT_TRUE(waitUntil([&] { return tab().waveStatus()->text().startsWith(u"Please"_s); }));
    EXPECT_EQ(tab().waveStatus()->text(), u"Please save Wavelog URL, station profile and API key."_s);

    EXPECT_FALSE(tab().waveAuto()->isChecked());
    QTest::mouseClick(tab().waveAuto(), Qt::LeftButton);
    EXPECT_EQ(preferences().value(u"wavelogAuto"_s), QVariant(true));
    EXPECT_TRUE(wavelog.autoSync());

    // Reopened in English: the typed address survives, the status line is the latest text.
    tab().waveURL()->setText(u"https://typed.example.org"_s);
    // Opening again renews the labels in the new language but must not overwrite an address that
    // was typed and not yet saved.
    window.open();
    EXPECT_EQ(tab().saveWavelogButton()->text(), u"Save connection"_s);
    EXPECT_EQ(tab().waveURL()->text(), u"https://typed.example.org"_s);
    EXPECT_EQ(tab().waveStatus()->text(), u"Please save Wavelog URL, station profile and API key."_s);
    EXPECT_TRUE(tab().waveAuto()->isChecked());
}

} // namespace
