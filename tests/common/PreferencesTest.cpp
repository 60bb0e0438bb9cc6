#include "common/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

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
    EXPECT_EQ(p.integer("forwardEnabled"), 0);
    EXPECT_EQ(p.integer("ratio"), 0);
    EXPECT_FALSE(p.date("call"));
    EXPECT_FALSE(p.texts("call"));
    EXPECT_FALSE(p.dictionary("dxBands"));
    EXPECT_FALSE(p.value("missing"));
    EXPECT_FALSE(p.text("Call")) << "keys are case-sensitive";
}

TEST_F(PreferencesTest, WritesImmediatelyAndRemoves)
{
    Preferences writer(file());
    writer.setText("port", "2238");
    EXPECT_EQ(Preferences(file()).text("port"), u"2238") << "written before the writer goes away";
    writer.remove("port");
    EXPECT_FALSE(writer.text("port"));
    EXPECT_FALSE(Preferences(file()).text("port"));
    EXPECT_TRUE(writer.saveError().isEmpty());
}

TEST_F(PreferencesTest, SetsAsideAnUnreadableFile)
{
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"not JSON", "{\"values\": "},
        {"another document", R"({"call": "DL1ABC"})"},
        {"unknown kind", R"({"format":"quorvel-preferences","version":1,"values":{"call":{"colour":"red"}}})"},
        {"array holding a number", R"({"format":"quorvel-preferences","version":1,"values":{"b":{"texts":[1]}}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : filesInConfig())
            QFile::remove(m_dir.path() + "/config/" + name);
        writeFile(c.content);

        Preferences p(file());
        EXPECT_FALSE(p.text("call"));
        ASSERT_FALSE(p.setAsideFile().isEmpty());
        QFile aside(p.setAsideFile());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.content) << "the unreadable file is kept as it was";

        p.setText("call", "K1ABC");
        EXPECT_EQ(Preferences(file()).text("call"), u"K1ABC");
        EXPECT_EQ(filesInConfig().size(), 2);
    }
}

TEST_F(PreferencesTest, ReadsAStoreWrittenByHand)
{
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
        EXPECT_EQ(p.text("call"), u"DL1ABC") << "read back at once";
        EXPECT_FALSE(QFile::exists(file())) << "nothing written while the outer batch lives";
    }
    Preferences reread(file());
    EXPECT_EQ(reread.text("call"), u"DL1ABC");
    EXPECT_EQ(reread.integer("remoteMinutes"), 7);
}

TEST_F(PreferencesTest, KeepsEveryTextAndNestingExactly)
{
    const QString tricky = QString::fromUtf8("quote \" back \\ tab\t line\n cr\r bell\x07 ü € 😀 \u2028");
    const QVariantMap nested{{"inner", QVariantMap{{"list", QStringList{tricky, ""}}}}, {"empty", QVariantMap()},
                             {"when", QDateTime::fromMSecsSinceEpoch(1797402541934, Qt::UTC)}};
    {
        Preferences p(file());
        p.setText(tricky, tricky);
        p.setDictionary("nested", nested);
        p.setReal("notANumber", std::nan(""));
        p.setTexts("none", {});
    }
    Preferences p(file());
    EXPECT_TRUE(p.setAsideFile().isEmpty()) << "the written file reads back";
    EXPECT_EQ(p.text(tricky), tricky);
    EXPECT_EQ(p.dictionary("nested"), nested);
    EXPECT_FALSE(p.value("notANumber")) << "a non-finite number is not stored";
    EXPECT_EQ(p.texts("none"), QStringList());
}
