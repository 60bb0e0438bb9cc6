/*
 * Checks the subcommands that answer from their input alone: decode for datagrams in hexadecimal,
 * text for message texts, locator for squares and paths, band for frequencies. The first two read
 * standard input line by line and carry on after a bad line, naming it on standard error and still
 * ending with 0. The other two take arguments and fail with an exit code when there is no answer.
 */
#include "ToolRunner.h"
#include "support/DatagramBuilder.h"
#include "support/Fixtures.h"

#include <QJsonArray>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

TEST(ToolDecode, DescribesRealDatagrams)
{
    const QByteArray input = loadFixture("wsjtx-2.6.1/decode_report_to_us.hex").datagram.toHex() + "\t1797402541.934\n"
                           + "\n" // blank lines are skipped
                           + loadFixture("wsjtx-2.6.1/heartbeat_wsjtx_schema2.hex").datagram.toHex() + '\n'
                           + "not hex\n"
                           + loadFixture("jtdx-2.2.159/status_jtdx_short.hex").datagram.toHex() + '\n'
                           + "adbccbda0000\n";
    const ToolResult result = runTool({"decode", "--own", "w9xyz"}, input);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.err.contains("line 4: not hexadecimal"));
    const QList<QJsonObject> lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 4);

    const QJsonObject decode = lines[0];
    EXPECT_EQ(decode["header"]["type"].toInt(), 2);
    EXPECT_EQ(decode["header"]["id"].toString(), "WSJT-X");
    // Magic, schema, type and id length take 4 bytes each, and "WSJT-X" takes 6: 16 + 6 = 22.
    EXPECT_EQ(decode["header"]["payloadOffset"].toInt(), 22);
    EXPECT_EQ(decode["message"]["kind"].toString(), "decode");
    // The datagram holds only a time of day; the date comes from the arrival time, 06:29:01.934 on
    // that day.
    EXPECT_EQ(decode["message"]["time"].toString(), "2026-12-16T06:28:45.000Z");
    EXPECT_EQ(decode["message"]["snr"].toInt(), -10);
    EXPECT_EQ(decode["message"]["mode"].toString(), "FT8");
    EXPECT_EQ(decode["message"]["text"].toString(), "W9XYZ K1ABC -12");
    EXPECT_EQ(decode["message"]["replyPacket"].toString(),
              QString::fromLatin1(loadFixture("wsjtx-2.6.1/reply_report_sent.hex").datagram.toHex()));
    EXPECT_EQ(decode["analysis"]["sender"].toString(), "K1ABC");
    EXPECT_TRUE(decode["analysis"]["locator"].isNull());
    // The own call was given in lower case and still matches W9XYZ in the text.
    EXPECT_TRUE(decode["addressedToMe"].toBool());
    EXPECT_FALSE(decode.contains("heartbeat"));

    EXPECT_EQ(lines[1]["message"]["kind"].toString(), "ignored");
    // A heartbeat is ignored as a message but answered with one, here starting with the magic
    // number and schema 2.
    EXPECT_TRUE(lines[1]["heartbeat"].toString().startsWith("adbccbda00000002"));

    EXPECT_EQ(lines[2]["message"]["kind"].toString(), "status");
    EXPECT_EQ(lines[2]["message"]["band"].toString(), "20m");
    EXPECT_EQ(lines[2]["message"]["frequency"].toInteger(), 14074000);

    // Six bytes hold the magic number and only half of the schema.
    EXPECT_EQ(lines[3]["header"]["headerError"].toString(), "short");
    EXPECT_EQ(lines[3]["message"]["error"].toString(), "short");
}

TEST(ToolText, AnalysesJsonStringLines)
{
    // The doubled backslash reaches the tool as the JSON escape \t, so the tab appears only once
    // the string is parsed. The last line has no quotes and is refused.
    const ToolResult result = runTool({"text", "--own", "DL1ABC"},
                                      "\"CQ POTA K1ABC FN42\"\n\"<DL1ABC>\\tK1ABC RR73\"\n\"K1ABC\"\nCQ\n");
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains("line 4: not a JSON string"));
    const QList<QJsonObject> lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0]["analysis"]["isPOTA"].toBool());
    EXPECT_EQ(lines[0]["analysis"]["locator"].toString(), "FN42");
    // validCall judges the whole text, so a call inside a longer message does not count.
    EXPECT_FALSE(lines[0]["validCall"].toBool());
    EXPECT_TRUE(lines[1]["addressedToMe"].toBool());
    EXPECT_TRUE(lines[1]["analysis"]["sender"].isNull()) << "the tab keeps the words together for the sender";
    EXPECT_TRUE(lines[2]["validCall"].toBool());
}

TEST(ToolLocatorAndBand, AnswerOrFail)
{
    const ToolResult path = runTool({"locator", "jj00", "KJ00"});
    ASSERT_EQ(path.exitCode, 0);
    const QJsonObject p = path.jsonLines().value(0);
    EXPECT_EQ(p["code"].toString(), "JJ00");
    EXPECT_EQ(p["square"].toString(), "JJ00");
    // The squares lie 20 degrees of longitude apart just north of the equator, about 20 x 111.19
    // km. The great circle there starts slightly north of due east, hence 89.91.
    EXPECT_NEAR(p["km"].toDouble(), 2223.82, 0.01);
    EXPECT_NEAR(p["bearing"].toDouble(), 89.91, 0.01);

    // A path of no length has no direction, so the bearing is null and not 0.
    EXPECT_TRUE(runTool({"locator", "JO62", "JO62"}).jsonLines().value(0)["bearing"].isNull());
    EXPECT_EQ(runTool({"locator", "AA00Y"}).exitCode, 1);
    EXPECT_EQ(runTool({"band", "14074000"}).out, "20m\n");
    EXPECT_EQ(runTool({"band", "432000000"}).exitCode, 1);
    EXPECT_EQ(runTool({"band", "twenty"}).exitCode, 1);
    // An unknown subcommand is a usage error, 2, unlike the 1 for input without an answer.
    EXPECT_EQ(runTool({"nonsense"}).exitCode, 2);
}
