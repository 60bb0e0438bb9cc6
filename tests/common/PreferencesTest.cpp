/*
 * Tests the Preferences store against a real JSON file in a temporary folder. Values go in through
 * typed setters, are readable at once from memory, and reach the disk through the writer thread, a
 * flush or the end of the object; a second Preferences on the same path then shows what was really
 * saved. Damaged files are written by hand to see what is kept, what is counted as dropped and
 * where the original goes. The lock and the batches have tests of their own.
 */
#include "common/Preferences.h"
#include "common/PreferencesLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "support/EventLoop.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// GoogleTest builds a new fixture for each test, so each has its own folder and starts without a
// settings file. The config folder is not made here: the store has to create it when it first
// saves.
class PreferencesTest : public ::testing::Test {
protected:
    QString file() const { return m_dir.path() + QStringLiteral("/config/preferences.json"); }
    void writeFile(const QByteArray &content) const
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/config"));
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList filesInConfig() const
    {
        return QDir(m_dir.path() + QStringLiteral("/config")).entryList(QDir::Files);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(PreferencesTest, TellsKindsApartAndSurvivesARestart)
{
    const Timestamp checked = timestampFromMillis(1797402541934);
    {
        // No flush here: the scope's end destroys the store, and that alone must bring the values
        // to disk before the next one opens the file.
        Preferences p(file());
        p.setText("call", "DL1ABC");
        p.setBoolean("forwardEnabled", true);
        p.setInteger("remoteMinutes", 7);
        p.setReal("ratio", 0.5);
        p.setDate("dxChecked", checked);
        p.setTexts("dxBands", {"20m", "40m"});
        p.setDictionary("dxOverrides", {{"DL1ABC", 230}, {"K1ABC", qint64(291)}});
        p.setTexts("empty", {});
    }
    Preferences p(file());
    EXPECT_EQ(p.text("call"), u"DL1ABC");
    EXPECT_TRUE(p.boolean("forwardEnabled"));
    EXPECT_EQ(p.integer("remoteMinutes"), 7);
    EXPECT_EQ(p.date("dxChecked"), checked);
    EXPECT_EQ(p.texts("dxBands"), QStringList({"20m", "40m"}));
    EXPECT_EQ(p.texts("empty"), QStringList()) << "an empty array is not an absent one";
    const auto overrides = p.dictionary("dxOverrides");
    ASSERT_TRUE(overrides);
    EXPECT_EQ(overrides->value("DL1ABC").typeId(), QMetaType::LongLong);
    EXPECT_EQ(overrides->value("K1ABC").toLongLong(), 291);
    EXPECT_EQ(p.value("ratio")->toDouble(), 0.5);

    // A read of another kind gives that read's absent answer.
    EXPECT_FALSE(p.text("remoteMinutes"));
    EXPECT_FALSE(p.boolean("call"));
    // integer() answers 0 for another kind, so through it a stored 0 and a value of another kind
    // look alike. text(), date(), texts() and dictionary() return an empty optional instead.
    EXPECT_EQ(p.integer("forwardEnabled"), 0);
    EXPECT_EQ(p.integer("ratio"), 0);
    EXPECT_FALSE(p.date("call"));
    EXPECT_FALSE(p.texts("call"));
    EXPECT_FALSE(p.dictionary("dxBands"));
    EXPECT_FALSE(p.value("missing"));
    EXPECT_FALSE(p.text("Call")) << "keys are case-sensitive";
}

TEST_F(PreferencesTest, TheWriterThreadWritesWithoutAFlush)
{
    Preferences writer(file());
    for (int minutes = 1; minutes <= 10; ++minutes)
        writer.setInteger("remoteMinutes", minutes);
    writer.setText("port", "2238");
    EXPECT_EQ(writer.text("port"), u"2238") << "read back at once";
    // Each poll opens a new store on the file, so it sees the disk and not the writer's memory.
    // The port was set last, so a file that has it must also hold the 10 from the end of the loop.
    ASSERT_TRUE(test::waitUntil([&] { return Preferences(file()).text("port") == u"2238"; }))
        << "the writer thread saves the burst without being asked";
    EXPECT_EQ(Preferences(file()).integer("remoteMinutes"), 10) << "the last of the burst";

    writer.remove("port");
    EXPECT_FALSE(writer.text("port"));
    writer.flush();
    EXPECT_FALSE(Preferences(file()).text("port")) << "flush writes at once";
    EXPECT_TRUE(writer.saveError().isEmpty());
}

TEST_F(PreferencesTest, KeepsWhatReadsAndACopyOfTheOriginal)
{
    const QByteArray head = R"({"format":"quorvel-preferences","version":1,"values":{"call":{"text":"DL1ABC"},)";
    struct Case {
        const char *name;
        QByteArray content;
        int dropped;
        QStringList keys; // read back after the load
    };
    // Damage costs the smallest unreadable part: a bad member is dropped from a list or dictionary
    // and the rest stays, as with the texts 20m and 40m, where 1 and null make 2 dropped entries.
    // If the document itself is not usable, no key survives, and the dropped count is not compared
    // below.
    const Case cases[] = {
        {"not JSON", "{\"values\": ", 1, {}},
        {"another document", R"({"call": "DL1ABC"})", 1, {}},
        {"one value of an unknown kind", head + R"("port":{"colour":"red"},"tableView":{"integer":1}}})", 1,
         {"call", "tableView"}},
        {"an integer that is not whole", head + R"("port":{"integer":1.5}}})", 1, {"call"}},
        {"a list keeps its texts", head + R"("dxBands":{"texts":["20m",1,"40m",null]}}})", 2, {"call", "dxBands"}},
        {"a dictionary keeps its readable members",
         head + R"("dxOverrides":{"dictionary":{"K1ABC":{"integer":291},"DL1ABC":{"integer":"x"}}}}})", 1,
         {"call", "dxOverrides"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case left its rewritten file and its set-aside copy; both must go, or the
        // count of 2 files at the end of the loop would be wrong.
        for (const QString &name : filesInConfig())
            QFile::remove(m_dir.path() + "/config/" + name);
        writeFile(c.content);

        Preferences p(file());
        QStringList keys;
        for (const QString &key : QStringList{"call", "port", "tableView", "dxBands", "dxOverrides"})
            if (p.contains(key))
                keys.append(key);
        EXPECT_EQ(keys, c.keys);
        ASSERT_FALSE(p.setAsideFile().isEmpty());
        QFile aside(p.setAsideFile());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.content) << "the original is kept as it was";
        EXPECT_TRUE(p.loadNotice().de.contains(p.setAsideFile())) << p.loadNotice().de.toStdString();
        EXPECT_TRUE(p.loadNotice().en.contains(p.setAsideFile())) << p.loadNotice().en.toStdString();
        if (!c.keys.isEmpty()) {
            const QString dropped = c.dropped == 1 ? QStringLiteral("1 unreadable entry ")
                                                   : QStringLiteral("%1 unreadable entries ").arg(c.dropped);
            EXPECT_TRUE(p.loadNotice().en.contains(dropped)) << p.loadNotice().en.toStdString();
        }

        // The first change after a damaged load rewrites the file from what was readable. The
        // folder then holds two files, the new one and the untouched copy of the original.
        p.setText("forwardPort", "2237");
        p.flush();
        Preferences reread(file());
        EXPECT_TRUE(reread.setAsideFile().isEmpty()) << "the rewritten file reads cleanly";
        EXPECT_TRUE(reread.loadNotice().de.isEmpty());
        EXPECT_EQ(reread.text("call"), p.text("call"));
        EXPECT_EQ(filesInConfig().size(), 2);
    }

    // The file of the last case is still there; it has no dxBands, and the answer is absent rather
    // than an empty list.
    Preferences p(file());
    EXPECT_EQ(p.texts("dxBands"), std::nullopt);
}

TEST_F(PreferencesTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    // A folder where the file should be: it exists, and opening it for reading fails, as a file
    // held by another program or an unreachable network home folder would.
    QDir().mkpath(file());
    Preferences p(file());
    EXPECT_FALSE(p.loadNotice().de.isEmpty());
    EXPECT_TRUE(p.loadNotice().en.startsWith(QStringLiteral("Cannot read the settings file ")))
        << p.loadNotice().en.toStdString();
    p.setText("call", "DL1ABC");
    EXPECT_EQ(p.text("call"), u"DL1ABC") << "still kept for this run";
    p.flush();
    EXPECT_FALSE(p.saveError().isEmpty()) << "nothing claims the value was saved";
    EXPECT_TRUE(QFileInfo(file()).isDir()) << "left alone";
}

TEST_F(PreferencesTest, AFailedSaveIsReportedAndRetriedWithTheNextChange)
{
    // The folder's name is taken by a file, so nothing can be written below it.
    const QString blocker = m_dir.path() + QStringLiteral("/config");
    QFile(blocker).open(QIODevice::WriteOnly);
    int reports = 0;
    Preferences p(file());
    p.onSaveStatus = [&] { ++reports; };
    p.setText("call", "DL1ABC");
    ASSERT_TRUE(test::waitUntil([&] { return reports == 1; }));
    EXPECT_FALSE(p.saveError().isEmpty());
    const Bilingual line = Preferences::saveFailedText(p.saveError());
    EXPECT_TRUE(line.en.startsWith(QStringLiteral("Settings not saved: "))) << line.en.toStdString();
    EXPECT_TRUE(line.de.startsWith(QStringLiteral("Einstellungen nicht gespeichert: ")));

    QFile::remove(blocker);
    // This change carries the earlier one with it: a save writes the whole store, so call reaches
    // the disk along with port.
    p.setText("port", "2238");
    ASSERT_TRUE(test::waitUntil([&] { return reports == 2; })) << "the success after a failure is reported too";
    EXPECT_TRUE(p.saveError().isEmpty());
    Preferences reread(file());
    EXPECT_EQ(reread.text("call"), u"DL1ABC") << "the change that failed to save is written with the next";
    EXPECT_EQ(reread.text("port"), u"2238");
}

TEST_F(PreferencesTest, TheLockKeepsASecondOwnerOff)
{
    Bilingual refusal;
    auto first = PreferencesLock::acquire(file(), &refusal);
    ASSERT_TRUE(first);
    EXPECT_FALSE(PreferencesLock::acquire(file(), &refusal));
    EXPECT_TRUE(refusal.en.contains(QStringLiteral("is already in use"))) << refusal.en.toStdString();
    EXPECT_TRUE(refusal.de.contains(QStringLiteral("ist schon in Gebrauch")));
    // Both attempts come from this process, so the owner's process id named in the refusal is the
    // test's own.
    EXPECT_TRUE(refusal.en.contains(QString::number(QCoreApplication::applicationPid())));
    first.reset();
    EXPECT_TRUE(PreferencesLock::acquire(file(), &refusal)) << "released when its owner ends";
}

TEST_F(PreferencesTest, ReadsAStoreWrittenByHand)
{
    // Each value sits in an object whose key names its kind, and a dictionary wraps its members
    // the same way. The date text is 1797402541934 ms since the epoch, milliseconds included.
    writeFile(R"({"format":"quorvel-preferences","version":1,"values":{
        "interfaceLanguage":{"text":"en"},"receiveMode":{"integer":2},
        "dxUpdated":{"date":"2026-12-16T06:29:01.934Z"},
        "dailyWorkedLog":{"dictionary":{"day":{"text":"1-2026-12-16"},"entries":{"texts":["K1ABC|20m"]}}}}})");
    Preferences p(file());
    EXPECT_TRUE(p.setAsideFile().isEmpty());
    EXPECT_EQ(p.text("interfaceLanguage"), u"en");
    EXPECT_EQ(p.integer("receiveMode"), 2);
    EXPECT_EQ(p.date("dxUpdated"), timestampFromMillis(1797402541934));
    EXPECT_EQ(p.dictionary("dailyWorkedLog")->value("entries").toStringList(), QStringList{"K1ABC|20m"});
}

TEST_F(PreferencesTest, ABatchWritesTheFileOnceAtItsEnd)
{
    Preferences p(file());
    {
        const Preferences::Batch outer(p);
        p.setText("call", "DL1ABC");
        {
            const Preferences::Batch inner(p);
            p.setInteger("remoteMinutes", 7);
        }
        // The inner batch has already ended at this point, so its end must not count as the end of
        // the outer one.
        EXPECT_EQ(p.text("call"), u"DL1ABC") << "read back at once";
        EXPECT_FALSE(QFile::exists(file())) << "nothing written while the outer batch lives";
    }
    p.flush();
    Preferences reread(file());
    EXPECT_EQ(reread.text("call"), u"DL1ABC");
    EXPECT_EQ(reread.integer("remoteMinutes"), 7);
}

TEST_F(PreferencesTest, KeepsEveryTextAndNestingExactly)
{
    // Covers what JSON must escape (quote, backslash, control characters), text beyond ASCII, an
    // emoji that takes two UTF-16 units, and the line separator U+2028. The same string serves as
    // key and value below, since both have to survive the escaping.
    const QString tricky = QString::fromUtf8("quote \" back \\ tab\t line\n cr\r bell\x07 ü € 😀 \u2028");
    const QVariantMap nested{{"inner", QVariantMap{{"list", QStringList{tricky, ""}}}}, {"empty", QVariantMap()},
                             {"when", QDateTime::fromMSecsSinceEpoch(1797402541934, Qt::UTC)}};
    {
        Preferences p(file());
        p.setText(tricky, tricky);
        p.setDictionary("nested", nested);
        // JSON has no way to write NaN; stored anyway, it could make the file unreadable at the
        // next start.
        p.setReal("notANumber", std::nan(""));
        p.setTexts("none", {});
    }
    Preferences p(file());
    EXPECT_TRUE(p.setAsideFile().isEmpty()) << "the written file reads back";
    EXPECT_TRUE(p.loadNotice().de.isEmpty());
    EXPECT_EQ(p.text(tricky), tricky);
    EXPECT_EQ(p.dictionary("nested"), nested);
    EXPECT_FALSE(p.value("notANumber")) << "a non-finite number is not stored";
    EXPECT_EQ(p.texts("none"), QStringList());
}

TEST_F(PreferencesTest, TheFileKeepsItsLayout)
{
    {
        Preferences p(file());
        p.setText("call", "DL1ABC");
        p.setTexts("dxBands", {"20m", "40m"});
        p.setDictionary("dxOverrides", {{"K1ABC", qint64(291)}, {"on", true}});
        p.setDate("dxChecked", timestampFromMillis(1797402541934));
    }
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares the whole text, so a change of indent, order or the final newline fails here.
    // Entries stand in key order, not in the order of setting: dxChecked was set last and still
    // comes before dxOverrides.
    EXPECT_EQ(f.readAll().toStdString(), R"({
  "format": "quorvel-preferences",
  "version": 1,
  "values": {
    "call": {"text": "DL1ABC"},
    "dxBands": {"texts": [
      "20m",
      "40m"
    ]},
    "dxChecked": {"date": "2026-12-16T06:29:01.934Z"},
    "dxOverrides": {"dictionary": {
      "K1ABC": {"integer": 291},
      "on": {"boolean": true}
    }}
  }
}
)");
}
