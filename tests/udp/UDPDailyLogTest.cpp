/*
 * Drives UDPDailyLog on temporary folders and compares the files it writes byte for byte or record
 * by record. Records go in through record() and are certain to be on disk only after flush() or
 * after the log is destroyed, so tests do one of these before reading. Errors come back through
 * onError by way of the event loop, which therefore has to run before they are counted. The
 * settings live in a Preferences object that tests reopen to see what was stored.
 */
#include "common/Preferences.h"
#include "support/EventLoop.h"
#include "udp/UDPDailyLog.h"
#include "udp/UDPLogFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// 2024-03-09 23:59:59.998 UTC
const Timestamp kLastMomentOfDay = timestampFromMillis(1710028799998);

// The marker text makes a missing file differ from an empty one in a failed comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

class UDPDailyLogTest : public ::testing::Test {
protected:
    QString folder() const { return m_folder.path(); }
    QString fileOfDay(const QString &date) const { return m_folder.filePath("Quorvel-UDP-" + date + ".txt"); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files); }

    QTemporaryDir m_folder;
    // A folder of its own, so that preferences.json does not show up in files(). It is declared
    // before m_preferences, whose path is taken from it.
    QTemporaryDir m_settingsFolder;
    Preferences m_preferences{m_settingsFolder.filePath("preferences.json")};
};

TEST_F(UDPDailyLogTest, WritesOneFilePerUtcDayWithHeaderAndFourFieldRecords)
{
    UDPDailyLog log(&m_preferences);
    log.configure(true, folder());
    // The time is 2 ms before midnight UTC: adding 1 ms stays on 9 March at 23:59:59.999, adding 2
    // ms reaches 00:00:00.000 on 10 March and must open a new file with its own heading.
    log.record("\xAD\xBC\xCB\xDA", "127.0.0.1:50123", "WSJT-X type=0 client=WSJT-X", kLastMomentOfDay);
    // Tabs and line ends would break the record apart, so each becomes a space: the CR LF turns
    // into two. The size is given for the datagram because a zero byte would end a plain string
    // literal.
    log.record(QByteArray(1, '\0'), "127.0.0.1:50123", "message=CQ\tK1ABC\r\nFN42", kLastMomentOfDay + 1ms);
    // An empty datagram still makes a record, with nothing after the prefix.
    log.record(QByteArray(), "10.0.0.5:2237\n", "Unparsed datagram", kLastMomentOfDay + 2ms);
    log.flush();

    EXPECT_EQ(contentOf(fileOfDay("2024-03-09")),
              "# Quorvel UDP receive log · UTC dates/times · UTF-8\n"
              "# received UTC / source / decoded summary / original datagram Base64\n"
              "2024-03-09 23:59:59.998 UTC\t127.0.0.1:50123\tWSJT-X type=0 client=WSJT-X\tBASE64=rbzL2g==\n"
              "2024-03-09 23:59:59.999 UTC\t127.0.0.1:50123\tmessage=CQ K1ABC  FN42\tBASE64=AA==\n");
    EXPECT_EQ(contentOf(fileOfDay("2024-03-10")),
              "# Quorvel UDP receive log · UTC dates/times · UTF-8\n"
              "# received UTC / source / decoded summary / original datagram Base64\n"
              "2024-03-10 00:00:00.000 UTC\t10.0.0.5:2237 \tUnparsed datagram\tBASE64=\n");
}

TEST_F(UDPDailyLogTest, ContinuesAnExistingFileWithoutAddingAHeader)
{
    QFile earlier(fileOfDay("2024-03-09"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("written by an earlier run\n");
    // Closing puts the text on disk before the log appends to the same file.
    earlier.close();

    UDPDailyLog log(&m_preferences);
    log.configure(true, folder());
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.flush();
    EXPECT_EQ(contentOf(fileOfDay("2024-03-09")),
              "written by an earlier run\n2024-03-09 23:59:59.998 UTC\t127.0.0.1:1\ts\tBASE64=eA==\n");
}

TEST_F(UDPDailyLogTest, WritesNothingWhileOffOrWithoutAFolder)
{
    UDPDailyLog log(&m_preferences);
    int errors = 0;
    log.onError = [&](const QString &) { ++errors; };
    // Three ways to be inactive: never configured, switched off with a folder given, and switched
    // on without one.
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.configure(false, folder());
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.configure(true, QString());
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.flush();
    // Gives an error that might be waiting the time to arrive; without it the count could be zero
    // merely because nothing had been delivered yet.
    runEventLoop(50ms);
    EXPECT_TRUE(files().isEmpty()) << files().join(", ").toStdString();
    EXPECT_EQ(errors, 0);
}

TEST_F(UDPDailyLogTest, AFolderRemovedAfterChoosingItIsReportedOnceUntilConfiguredAgain)
{
    const QString chosen = m_folder.filePath("logs");
    ASSERT_TRUE(QDir().mkpath(chosen));
    UDPDailyLog log(&m_preferences);
    QStringList errors;
    log.onError = [&](const QString &message) { errors.append(message); };
    log.configure(true, chosen);
    ASSERT_TRUE(QDir(chosen).removeRecursively());

    for (int i = 0; i < 3; ++i)
        log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.flush();
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    // Three records failed, so the loop runs on to let a second report show itself if there were
    // one.
    runEventLoop(50ms);
    EXPECT_EQ(errors, QStringList{"UDP log: cannot write to selected folder"});

    log.configure(true, chosen);
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.flush();
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 2; })) << "configure re-arms the report";

    // The folder comes back without another configure, so the record that follows shows that a
    // failed write does not switch the log off.
    ASSERT_TRUE(QDir().mkpath(chosen));
    log.record("x", "127.0.0.1:1", "s", kLastMomentOfDay);
    log.flush();
    EXPECT_TRUE(QFile::exists(chosen + "/Quorvel-UDP-2024-03-09.txt")) << "later records are tried again";
    runEventLoop(50ms);
    EXPECT_EQ(errors.size(), 2);

    EXPECT_EQ(UDPDailyLog::writeErrorText(),
              (Bilingual{"UDP-Protokoll kann nicht geschrieben werden. Bitte einen beschreibbaren Ordner wählen.",
                         "Unable to write UDP log. Please select a writable folder."}));
}

TEST_F(UDPDailyLogTest, FlushAndDestructionLoseNothing)
{
    constexpr int kRecords = 300;
    {
        UDPDailyLog log(&m_preferences);
        log.configure(true, folder());
        for (int i = 0; i < kRecords; ++i)
            log.record(QByteArray::number(i), "127.0.0.1:1", QString::number(i), kLastMomentOfDay);
        log.flush();
        // One newline for each of the 300 records and two for the heading lines.
        EXPECT_EQ(contentOf(fileOfDay("2024-03-09")).count('\n'), kRecords + 2);
        // Still the same day, so these go to the same file. There is no flush after them: leaving
        // the block destroys the log, which has to write what is left.
        for (int i = 0; i < kRecords; ++i)
            log.record(QByteArray::number(i), "127.0.0.1:1", QString::number(i), kLastMomentOfDay + 1ms);
    }
    const QList<QByteArray> lines = contentOf(fileOfDay("2024-03-09")).split('\n');
    // Two heading lines, 600 records and the empty piece after the last newline make 603.
    ASSERT_EQ(lines.size(), 2 + 2 * kRecords + 1);
    for (int i = 0; i < 2 * kRecords; ++i) {
        const auto record = UDPLogFormat::parseLine(QString::fromUtf8(lines[2 + i]));
        ASSERT_TRUE(record.ok()) << i;
        // The numbers start again at 0 in the second batch, so record 300 must read 0. Index 2 + i
        // counts from zero, which makes it line i + 3 of the file.
        ASSERT_EQ(record->summary, QString::number(i % kRecords)) << "records out of order at line " << i + 3;
    }
}

TEST_F(UDPDailyLogTest, SettingsAreReadAtConstructionAndStoredByConfigure)
{
    {
        UDPDailyLog log(&m_preferences);
        EXPECT_FALSE(log.enabled());
        EXPECT_EQ(log.directory(), QString());
        log.configure(true, folder());
    }
    // Writes the settings to the file so that the second Preferences object, which reads it
    // afresh, can find them.
    m_preferences.flush();
    Preferences reread(m_preferences.file());
    EXPECT_TRUE(reread.boolean("udpLogEnabled"));
    EXPECT_EQ(reread.text("udpLogDirectory"), folder());
    UDPDailyLog log(&reread);
    EXPECT_TRUE(log.enabled());
    EXPECT_EQ(log.directory(), folder());

    log.configure(false, folder());
    reread.flush();
    EXPECT_FALSE(Preferences(m_preferences.file()).boolean("udpLogEnabled"));

    // Without a Preferences object there is nothing to read, and the log starts switched off.
    UDPDailyLog unstored(nullptr);
    EXPECT_FALSE(unstored.enabled());
}

} // namespace
