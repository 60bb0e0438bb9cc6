// The Wavelog tab of the DXCC window: the save action with and without a key, the automatic
// switch and the status line, against the synchronizer with keys kept in memory (the keychain
// itself is tested with the synchronizer).

#include "AppHarness.h"
#include "support/MemoryKeyStore.h"
#include "dxcc/WavelogSync.h"
#include "support/EventLoop.h"
#include "ui/FlagImages.h"
#include "ui/dxcc/DXCCController.h"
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

class DXCCWavelogTabTest : public ::testing::Test {
protected:
    DXCCWavelogTabTest()
    {
        controller.open();
    }
    ~DXCCWavelogTabTest() override { UIStrings::setEnglish(false); }

    void save()
    {
        QSignalSpy saved(&controller, &DXCCController::wavelogSaved);
        QTest::mouseClick(controller.saveWavelogButton(), Qt::LeftButton);
        ASSERT_TRUE(saved.count() > 0 || saved.wait(5000)) << "the save did not end";
    }
    Preferences &preferences() { return h.preferences(); }

    AppHarness h{AppEnvironment{}, false};
    bool german = (UIStrings::setEnglish(false), true); // the harness chose English
    WebTransport transport;
    MemoryKeyStore keys;
    WavelogSync wavelog{h.app().dxcc(), h.preferences(), transport, keys, h.clock()};
    FlagImages flags{DXCCStore::resourceFolder(), h.directory() + u"/CustomFlags"_s};
    DXCCController controller{h.app().dxcc(), wavelog, h.preferences(), flags};
};

TEST_F(DXCCWavelogTabTest, SavingWithAKeyStoresItAndTheConnectionAndEmptiesTheKeyField)
{
    EXPECT_EQ(controller.waveKey()->echoMode(), QLineEdit::Password);
    controller.waveURL()->setText(u"https://log.example.org/index.php/"_s);
    controller.waveProfiles()->setText(u"7, 3,7"_s);
    controller.waveKey()->setText(u"  wl-read-only-key \n"_s);
    save();
    EXPECT_EQ(controller.waveStatus()->text(), u"Verbindung gespeichert."_s);
    EXPECT_TRUE(controller.waveKey()->text().isEmpty());
    EXPECT_EQ(preferences().text(u"wavelogURL"_s), u"https://log.example.org/index.php"_s);
    EXPECT_EQ(preferences().text(u"wavelogProfiles"_s), u"3,7"_s);
    ASSERT_EQ(keys.keys.size(), 1);
    EXPECT_EQ(keys.keys.begin().value(), u"wl-read-only-key"_s) << "stored trimmed";
    EXPECT_TRUE(keys.keys.begin().key().endsWith(u"|3,7"_s));

    // A blank key field keeps the saved key.
    save();
    EXPECT_EQ(controller.waveStatus()->text(), u"Verbindung gespeichert."_s);
    EXPECT_EQ(keys.keys.begin().value(), u"wl-read-only-key"_s);
}

TEST_F(DXCCWavelogTabTest, SavingWithoutAnyKeyAsksForOneAndABadAddressIsRefused)
{
    controller.waveURL()->setText(u"https://log.example.org"_s);
    controller.waveProfiles()->setText(u"1"_s);
    save();
    EXPECT_EQ(controller.waveStatus()->text(), u"Bitte API-Schlüssel eingeben."_s);
    EXPECT_FALSE(preferences().text(u"wavelogURL"_s));
    EXPECT_TRUE(keys.keys.isEmpty());

    controller.waveURL()->setText(u"http://log.example.org"_s);
    controller.waveKey()->setText(u"secret"_s);
    save();
    EXPECT_EQ(controller.waveStatus()->text(),
              u"Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und Schlüsselbundzugriff prüfen."_s);
    EXPECT_TRUE(keys.keys.isEmpty()) << "no key leaves for a plain-text address";
    EXPECT_EQ(controller.waveKey()->text(), u"secret"_s);

    controller.waveURL()->setText(u"https://log.example.org"_s);
    keys.failSaves = true;
    save();
    EXPECT_EQ(controller.waveStatus()->text(),
              u"Speichern fehlgeschlagen. HTTPS-Adresse, numerische Profil-IDs und Schlüsselbundzugriff prüfen."_s);
}

TEST_F(DXCCWavelogTabTest, TheStatusLineFollowsTheSynchronizerAndTheSwitchStoresAutomaticRuns)
{
    QTest::mouseClick(controller.syncButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !controller.waveStatus()->text().isEmpty(); }));
    EXPECT_EQ(controller.waveStatus()->text(), u"Bitte Wavelog-Adresse, Stationsprofil und API-Schlüssel speichern."_s);

    UIStrings::setEnglish(true);
    QTest::mouseClick(controller.fullSyncButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return controller.waveStatus()->text().startsWith(u"Please"_s); }));
    EXPECT_EQ(controller.waveStatus()->text(), u"Please save Wavelog URL, station profile and API key."_s);

    EXPECT_FALSE(controller.waveAuto()->isChecked());
    QTest::mouseClick(controller.waveAuto(), Qt::LeftButton);
    EXPECT_EQ(preferences().value(u"wavelogAuto"_s), QVariant(true));
    EXPECT_TRUE(wavelog.autoSync());

    // Reopened in English: the typed address survives, the status line is the latest text.
    controller.waveURL()->setText(u"https://typed.example.org"_s);
    controller.open();
    EXPECT_EQ(controller.saveWavelogButton()->text(), u"Save connection"_s);
    EXPECT_EQ(controller.waveURL()->text(), u"https://typed.example.org"_s);
    EXPECT_EQ(controller.waveStatus()->text(), u"Please save Wavelog URL, station profile and API key."_s);
    EXPECT_TRUE(controller.waveAuto()->isChecked());
}

} // namespace
