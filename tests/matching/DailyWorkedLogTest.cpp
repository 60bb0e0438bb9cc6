/*
 * Checks a log of calls worked per band that covers a single local day and is kept as a dictionary
 * in the preferences. A log reads the stored dictionary when it is made, insert adds an entry and
 * writes the result back, and both expire and insert empty the log once the given time falls on
 * another day. The fixture's preferences object is shared with the log, so storedLog shows what
 * was written apart from what the log holds in memory. Time and zone are passed in, so midnight is
 * reached by adding to a timestamp.
 */
#include "matching/DailyWorkedLog.h"

#include "support/Printers.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>

using namespace quorvel;

namespace {

Timestamp utc(const char *iso)
{
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
    // The texts end in Z, so the milliseconds are the same whatever zone the machine runs in.
    return timestampFromMillis(t.toMSecsSinceEpoch());
}

// A fixed offset without summer time: local midnight falls at 22:00 UTC on every date.
const QTimeZone kPlusTwo(2 * 3600);

class DailyWorkedLogTest : public ::testing::Test {
protected:
    QString file() const { return m_dir.path() + QStringLiteral("/preferences.json"); }
    void storeLog(const QVariantMap &stored) { m_prefs.setDictionary(DailyWorkedLog::kStorageKey, stored); }
    std::optional<QVariantMap> storedLog() const { return m_prefs.dictionary(DailyWorkedLog::kStorageKey); }

    // Must stay above m_prefs: file() reads the directory's path while m_prefs is initialised, and
    // members are initialised in the order of their declaration. In reverse, the preferences are
    // destroyed before the directory is deleted.
    QTemporaryDir m_dir;
    Preferences m_prefs{file()};
};

} // namespace

TEST(DailyWorkedLogDay, DayKeyIsTheLocalGregorianDateWithoutLeadingZeros)
{
    struct Case {
        const char *name;
        const char *time;
        std::optional<QTimeZone> zone;
        const char *day;
    };
    // The offset can change the whole date: 23:30 UTC on 31 December plus one hour is 00:30 on 1
    // January, so year, month and day all move. Berlin at 22:30 UTC is already at 00:30 the next
    // day in June (two hours ahead), but still at 23:30 in January (one hour ahead).
    const Case cases[] = {
        {"UTC", "2025-03-14T12:00:00Z", QTimeZone(0), "1-2025-3-14"},
        {"two-digit month and day", "2025-11-23T00:00:00Z", QTimeZone(0), "1-2025-11-23"},
        {"already tomorrow east of Greenwich", "2025-12-31T23:30:00Z", QTimeZone(3600), "1-2026-1-1"},
        {"still yesterday west of Greenwich", "2025-01-01T03:00:00Z", QTimeZone(-5 * 3600), "1-2024-12-31"},
        {"summer time in Berlin", "2025-06-30T22:30:00Z", QTimeZone("Europe/Berlin"), "1-2025-7-1"},
        {"winter time in Berlin", "2025-01-30T22:30:00Z", QTimeZone("Europe/Berlin"), "1-2025-1-30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Named zones depend on the time zone data of the system; without it the test stops here
        // instead of reporting a wrong date.
        ASSERT_TRUE(c.zone->isValid());
        EXPECT_EQ(DailyWorkedLog::dayKey(utc(c.time), c.zone), QString::fromLatin1(c.day));
    }
}

TEST(DailyWorkedLogDay, WithoutAZoneFollowsTheSystemZoneAtEachCall)
{
    const QByteArray saved = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
    // decides between putting the value back and unsetting it.
    const bool hadTZ = qEnvironmentVariableIsSet("TZ");
    const Timestamp t = utc("2025-03-14T12:00:00Z");

    qputenv("TZ", "Pacific/Kiritimati"); // UTC+14
    // Makes the C library take up the changed TZ within the running process.
    tzset();
    // Noon UTC is 02:00 on the 15th at UTC+14, and 01:00 on the 14th at UTC-11 below.
    const QString east = DailyWorkedLog::dayKey(t, std::nullopt);
    qputenv("TZ", "Pacific/Pago_Pago"); // UTC-11
    tzset();
    const QString west = DailyWorkedLog::dayKey(t, std::nullopt);

    // The zone belongs to the whole process, so it is put back before the expectations and later
    // tests see the one they started with.
    if (hadTZ)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    tzset();
    EXPECT_EQ(east, u"1-2025-3-15");
    EXPECT_EQ(west, u"1-2025-3-14");
}

TEST_F(DailyWorkedLogTest, InsertStoresTheDayAndSortedEntries)
{
    const Timestamp now = utc("2025-03-14T12:00:00Z");
    DailyWorkedLog log(m_prefs, now, kPlusTwo);
    EXPECT_EQ(log.day(), u"1-2025-3-14");
    EXPECT_FALSE(storedLog()) << "creation writes nothing";

    // Neither the order nor the letter case is the stored one: calls end up in upper case, bands
    // in lower case, and the entries sorted as text.
    log.insert(u"W9XYZ", u"20m", now);
    log.insert(u"dl1abc", u"20M", now);
    log.insert(u"K1ABC", u"40m", now);
    log.insert(u"K1ABC", u"20m", now);

    const auto stored = storedLog();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("day").toString(), u"1-2025-3-14");
    EXPECT_EQ(stored->value("entries").toStringList(),
              QStringList({"DL1ABC|20m", "K1ABC|20m", "K1ABC|40m", "W9XYZ|20m"}));

    EXPECT_TRUE(log.contains(u"k1abc", u"20M"));
    EXPECT_TRUE(log.contains(u"K1ABC", u"40m"));
    EXPECT_FALSE(log.contains(u"K1ABC", u"15m")) << "another band";
    EXPECT_FALSE(log.contains(u"K1AB", u"20m"));

    // A restart on the same day reads the log back from the file.
    m_prefs.flush();
    // A second object on the same path knows only what the flush wrote. One hour later it is 15:00
    // local time, still the same day.
    Preferences reread(file());
    const DailyWorkedLog again(reread, now + seconds(3600), kPlusTwo);
    EXPECT_EQ(again.entries(), log.entries());
    EXPECT_TRUE(again.contains(u"DL1ABC", u"20m"));
}

TEST_F(DailyWorkedLogTest, TheSameStationTwiceWritesOnce)
{
    const Timestamp now = utc("2025-03-14T12:00:00Z");
    DailyWorkedLog log(m_prefs, now, kPlusTwo);
    log.insert(u"K1ABC", u"20m", now);
    ASSERT_TRUE(storedLog());

    // Take the stored value away: a second write would bring it back.
    m_prefs.remove(DailyWorkedLog::kStorageKey);
    // Differs from the first entry in case and time alone, so it is the same entry and causes no
    // write.
    log.insert(u"k1abc", u"20M", now + seconds(60));
    EXPECT_FALSE(storedLog());
    EXPECT_EQ(log.entries().size(), 1);
}

TEST_F(DailyWorkedLogTest, ALogOfAnEarlierDayIsRemovedAtCreation)
{
    // The log is made at 10:00 local time on the 14th, one day after the stored day.
    storeLog({{"day", "1-2025-3-13"}, {"entries", QStringList{"K1ABC|20m"}}});
    const DailyWorkedLog log(m_prefs, utc("2025-03-14T08:00:00Z"), kPlusTwo);
    EXPECT_FALSE(log.contains(u"K1ABC", u"20m"));
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_FALSE(m_prefs.contains(DailyWorkedLog::kStorageKey));
    m_prefs.flush();
    EXPECT_FALSE(Preferences(file()).contains(DailyWorkedLog::kStorageKey)) << "removed from the file too";
}

TEST_F(DailyWorkedLogTest, UnreadableStoredFormsCountAsEmpty)
{
    const Timestamp now = utc("2025-03-14T12:00:00Z");
    struct Case {
        const char *name;
        QVariantMap stored;
        bool keptInStore;
    };
    // The day decides what happens to the stored value: without a readable one it is removed like
    // a log of another day, while today's day with unusable entries stays in place until the next
    // insert overwrites it.
    const Case cases[] = {
        {"no day", {{"entries", QStringList{"K1ABC|20m"}}}, false},
        {"day not a text", {{"day", qint64(20250314)}, {"entries", QStringList{"K1ABC|20m"}}}, false},
        {"entries not an array", {{"day", "1-2025-3-14"}, {"entries", "K1ABC|20m"}}, true},
        {"no entries", {{"day", "1-2025-3-14"}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeLog(c.stored);
        DailyWorkedLog log(m_prefs, now, kPlusTwo);
        EXPECT_TRUE(log.entries().isEmpty());
        EXPECT_EQ(m_prefs.contains(DailyWorkedLog::kStorageKey), c.keptInStore);
        log.insert(u"W9XYZ", u"20m", now);
        // A list with just the new entry shows that nothing of the unusable form was taken over.
        EXPECT_EQ(storedLog()->value("entries").toStringList(), QStringList{"W9XYZ|20m"});
    }

    m_prefs.setText(DailyWorkedLog::kStorageKey, QStringLiteral("K1ABC|20m"));
    const DailyWorkedLog log(m_prefs, now, kPlusTwo);
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_FALSE(m_prefs.contains(DailyWorkedLog::kStorageKey)) << "a value of the wrong kind is dropped";
}

TEST_F(DailyWorkedLogTest, LocalMidnightStartsANewDay)
{
    // 23:59:59 at UTC+2, then midnight.
    const Timestamp beforeMidnight = utc("2025-03-14T21:59:59Z");
    DailyWorkedLog log(m_prefs, beforeMidnight, kPlusTwo);
    log.insert(u"K1ABC", u"20m", beforeMidnight);

    // 23:59:59.999 local time, the last millisecond of the day.
    log.expire(beforeMidnight + Milliseconds(999));
    EXPECT_TRUE(log.contains(u"K1ABC", u"20m"));
    EXPECT_TRUE(storedLog());

    // Exactly 00:00:00 on the 15th: the new day includes its first instant, and the stored value
    // goes together with the entries in memory.
    log.expire(beforeMidnight + seconds(1));
    EXPECT_EQ(log.day(), u"1-2025-3-15");
    EXPECT_FALSE(log.contains(u"K1ABC", u"20m"));
    EXPECT_FALSE(storedLog());

    log.insert(u"W9XYZ", u"40m", beforeMidnight + seconds(2));
    EXPECT_EQ(storedLog()->value("day").toString(), u"1-2025-3-15");
    EXPECT_EQ(storedLog()->value("entries").toStringList(), QStringList{"W9XYZ|40m"});
}

TEST_F(DailyWorkedLogTest, InsertExpiresFirst)
{
    const Timestamp day1 = utc("2025-03-14T12:00:00Z");
    DailyWorkedLog log(m_prefs, day1, kPlusTwo);
    log.insert(u"K1ABC", u"20m", day1);
    // Were the entry looked up before the day is checked, yesterday's would count as a duplicate
    // and nothing would be written for the 15th.
    log.insert(u"K1ABC", u"20m", day1 + std::chrono::hours(24));
    EXPECT_EQ(log.day(), u"1-2025-3-15");
    EXPECT_EQ(storedLog()->value("day").toString(), u"1-2025-3-15")
        << "the same entry on a new day is new and written";
}
