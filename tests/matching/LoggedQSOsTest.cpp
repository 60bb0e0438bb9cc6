/*
 * Checks what recording a logged contact does: the call and band go into the day's worked log, and
 * each key in the store's local reports with that call and band, whatever its mode, is marked with
 * the time of logging. The fixture files four decodes first, because the marks are made from what
 * the store holds at that moment.
 */
#include "matching/LoggedQSOs.h"

#include "Stations.h"

#include "support/Printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

class LoggedQSOsTest : public ::testing::Test {
protected:
    LoggedQSOsTest()
    {
        // Three keys share a call, two of them also a band, so a mark on the wrong band or station
        // would show up.
        for (const Key &k : {station("K1ABC", "20m", "FT8"), station("K1ABC", "20m", "FT4"),
                             station("K1ABC", "40m", "FT8"), station("W9XYZ", "20m", "FT8")})
            m_store.setLocal(k, Report{.time = secondsAgo(20), .snr = -10});
    }

    bool remember(const char *call, const char *band)
    {
        return rememberLoggedQSO(QString::fromUtf8(call), QString::fromLatin1(band), kNow, kOwnCall, m_worked,
                                 m_store, m_logged);
    }

    static inline const QString kOwnCall = QStringLiteral("DL1ABC");
    // The order of declaration matters: the preferences need the directory, and the worked log
    // needs the preferences.
    QTemporaryDir m_dir;
    Preferences m_prefs{m_dir.path() + QStringLiteral("/preferences.json")};
    DailyWorkedLog m_worked{m_prefs, kNow, QTimeZone(0)};
    MatchStore m_store;
    LoggedQSOs m_logged;
};

} // namespace

TEST_F(LoggedQSOsTest, MarksEveryModeOfTheStationOnThatBand)
{
    // Spaces, the line break and lower case are removed before the call is compared and stored.
    EXPECT_TRUE(remember(" k1abc \n", "20m"));
    EXPECT_TRUE(m_worked.contains(u"K1ABC", u"20m"));
    EXPECT_FALSE(m_worked.contains(u"K1ABC", u"40m"));
    EXPECT_EQ(m_prefs.dictionary(DailyWorkedLog::kStorageKey)->value("entries").toStringList(),
              QStringList{"K1ABC|20m"});

    const LoggedQSOs expected{{station("K1ABC", "20m", "FT8"), kNow}, {station("K1ABC", "20m", "FT4"), kNow}};
    EXPECT_EQ(m_logged, expected);
}

TEST_F(LoggedQSOsTest, AStationNotDecodedNowIsOnlyWorkedToday)
{
    EXPECT_TRUE(remember("G4AAA", "20m"));
    EXPECT_TRUE(m_worked.contains(u"G4AAA", u"20m"));
    EXPECT_TRUE(m_logged.isEmpty());
}

TEST_F(LoggedQSOsTest, OurOwnOrAnInvalidCallRecordsNothing)
{
    // The first two are our own call, once in need of tidying; the others are no single plain
    // call.
    for (const char *call : {"DL1ABC", " dl1abc ", "", "73", "K1ABC W9XYZ", "<K1ABC>"}) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(remember(call, "20m"));
    }
    EXPECT_TRUE(m_worked.entries().isEmpty());
    EXPECT_TRUE(m_logged.isEmpty());
    EXPECT_FALSE(m_prefs.contains(DailyWorkedLog::kStorageKey));
}
