/*
 * Runs the tool's cty, adif and bench subcommands through runTool and checks exit codes, JSON
 * lines and error text. Input is prepared by small helpers: the shipped country file is read into
 * memory, and files a test needs are written into its own temporary directory, whose path then
 * goes on the command line. The same small ADIF log feeds both the import test and the benchmark
 * test, so a change to it shifts the expected figures in both.
 */
#include "ToolRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// QUORVEL_DXCC_DATA must be a string literal naming the directory of cty.dat. A failed open is
// recorded as a test failure, but the caller still goes on with the bytes returned.
QByteArray shippedCty()
{
    QFile file(QStringLiteral(QUORVEL_DXCC_DATA) + u"/cty.dat"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Returns the path so that the call can stand inside an argument list. The QFile closes on return,
// which puts the bytes on disk before the tool opens the path; the directory must outlive the tool
// run, since QTemporaryDir deletes its contents.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.path() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Array equality depends on order, so the items have to be listed in the order the tool prints
// them.
QJsonArray texts(std::initializer_list<const char *> items)
{
    QJsonArray array;
    for (const char *item : items)
        array.append(QString::fromUtf8(item));
    return array;
}

// The number after each field name is the length of its value, so an edited value needs its length
// edited too. The records differ on purpose: one confirmed through LOTW_QSL_RCVD with a
// zero-padded DXCC number, one unconfirmed, one confirmed through QSL_RCVD with the band in
// capitals.
const QByteArray kAdif = "<ADIF_VER:5>3.1.4<EOH>\n"
                         "<CALL:6>DL1ABC<BAND:3>20m<LOTW_QSL_RCVD:1>Y<DXCC:4>0230<GRIDSQUARE:6>JO62QM<EOR>\n"
                         "<CALL:5>K1ABC<BAND:3>40m<QSL_RCVD:1>N<DXCC:3>291<EOR>\n"
                         "<CALL:6>EA8ABC<BAND:3>20M<QSL_RCVD:1>Y<DXCC:2>29<GRIDSQUARE:4>IL18<EOR>\n";

} // namespace

TEST(ToolCty, DescribesCallsFromArgumentsOrStandardInput)
{
    const ToolResult result = runTool({"cty", "DL1ABC", "ea8/dl1abc", "K1ABC/KH6", "DL1ABC/MM"});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QList<QJsonObject> lines = result.jsonLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0]["call"].toString(), u"DL1ABC"_s);
    EXPECT_EQ(lines[0]["prefix"].toString(), u"DL"_s);
    EXPECT_EQ(lines[0]["continent"].toString(), u"EU"_s);
    EXPECT_EQ(lines[0]["entity"].toObject(), (QJsonObject{{"id", 230}, {"name", "Fed. Rep. of Germany"},
                                                          {"prefix", "DL"}, {"continent", "EU"}}));
    // isNull is false for an absent key, so this asks for the key to be present with a null value.
    EXPECT_TRUE(lines[0]["provisional"].isNull());
    // The call comes back as typed, in lower case, while the lookup ignores case: the part before
    // the slash wins, giving 29 and not the 230 of DL1ABC.
    EXPECT_EQ(lines[1]["call"].toString(), u"ea8/dl1abc"_s);
    EXPECT_EQ(lines[1]["entity"]["id"].toInt(), 29);
    EXPECT_EQ(lines[2]["entity"]["name"].toString(), u"Hawaii"_s);
    // A call with /MM belongs to no entity. Comparing whole objects also pins the keys: they stay
    // in the line with null values.
    EXPECT_EQ(lines[3], (QJsonObject{{"call", "DL1ABC/MM"}, {"prefix", QJsonValue()}, {"continent", QJsonValue()},
                                     {"entity", QJsonValue()}, {"provisional", QJsonValue()}}));

    // Without call arguments the calls come from standard input, one per line, with the blanks
    // around them removed.
    const ToolResult piped = runTool({"cty"}, "JA1XYZ\n\n  VK9NS  \n");
    ASSERT_EQ(piped.exitCode, 0);
    const QList<QJsonObject> pipedLines = piped.jsonLines();
    ASSERT_EQ(pipedLines.size(), 2) << "blank lines are skipped";
    EXPECT_EQ(pipedLines[0]["entity"]["id"].toInt(), 339);
    EXPECT_EQ(pipedLines[1]["call"].toString(), u"VK9NS"_s);
    EXPECT_EQ(pipedLines[1]["entity"]["id"].toInt(), 189);
}

TEST(ToolCty, ReadsAnotherCountryFileAndCountsItsMaps)
{
    const ToolResult shipped = runTool({"cty", "--stats"});
    ASSERT_EQ(shipped.exitCode, 0);
    // value(0) yields an empty object when nothing was printed, so the checks below fail instead
    // of reading past the list.
    const QJsonObject stats = shipped.jsonLines().value(0);
    EXPECT_GT(stats["exact"].toInt(), 100);
    EXPECT_GT(stats["prefixes"].toInt(), 300);
    // Exact figures and the version belong to the shipped file and change when it is replaced.
    EXPECT_EQ(stats["areaNames"].toInt(), 340);
    EXPECT_EQ(stats["areaCenters"].toInt(), 340);
    EXPECT_EQ(stats["version"].toString(), u"VER20230502"_s);

    QTemporaryDir dir;
    // Appends one entity to the shipped text, so the area count goes from 340 to 341. Its prefix
    // QX is known to the country file alone, which is what leads to a provisional answer below.
    const QString extended = writeFile(dir, u"cty.dat"_s,
                                       shippedCty() + "Test Land:  1:  1:  EU:  10.00:  -20.00:  0.0:  QX:\n    QX,=QX0TEST;\n");
    const ToolResult withTestLand = runTool({"cty", "--stats", "--file", extended});
    EXPECT_EQ(withTestLand.jsonLines().value(0)["areaNames"].toInt(), 341);
    const ToolResult provisional = runTool({"cty", "--file", extended, "QX1ABC"});
    ASSERT_EQ(provisional.exitCode, 0);
    const QJsonObject line = provisional.jsonLines().value(0);
    EXPECT_EQ(line["prefix"].toString(), u"QX"_s);
    EXPECT_TRUE(line["entity"].isNull()) << "no entity of the shipped list has the prefix QX";
    EXPECT_EQ(line["provisional"].toObject(), (QJsonObject{{"prefix", "QX"}, {"name", "Test Land"}, {"continent", "EU"}}));

    const ToolResult invalid = runTool({"cty", "--file", writeFile(dir, u"error.html"_s, "<html>404</html>"), "DL1ABC"});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_TRUE(invalid.err.contains("Invalid CTY.DAT")) << invalid.err.constData();
    EXPECT_TRUE(invalid.out.isEmpty());
    EXPECT_EQ(runTool({"cty", "--file", dir.path() + u"/missing.dat"_s, "--stats"}).exitCode, 1);
}

TEST(ToolAdif, ImportsIntoAFreshStore)
{
    QTemporaryDir dir;
    const ToolResult result = runTool({"adif", writeFile(dir, u"log.adi"_s, kAdif)});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QJsonObject counts = result.jsonLines().value(0);
    EXPECT_EQ(counts["records"].toInt(), 3);
    EXPECT_EQ(counts["confirmedQSOs"].toInt(), 2);
    EXPECT_EQ(counts["newChecks"].toInt(), 2);
    // The lists are in text order, not log order: K1ABC is the second record but comes last.
    EXPECT_EQ(counts["worked"].toArray(), texts({"DL1ABC|20m", "EA8ABC|20m", "K1ABC|40m"}));
    // Band and number are normalised, 20M to 20m and 0230 to 230. Text order puts "230" before
    // "29", because 3 sorts before 9.
    EXPECT_EQ(counts["confirmed"].toArray(), texts({"230|20m", "29|20m"}));
    // Locators are cut to four characters, JO62QM to JO62; the K1ABC record has none.
    EXPECT_EQ(counts["locators"].toArray(), texts({"IL18", "JO62"}));
    EXPECT_EQ(runTool({"adif", "-"}, kAdif).jsonLines().value(0), counts) << "standard input reads the same";

    // The third CALL has no length. The two records before it are counted, and the error is
    // reported as JSON on standard output along with exit code 1.
    const ToolResult malformed = runTool({"adif", "-"}, "<CALL:5>K1ABC<EOR><CALL:5>W1ABC<EOR><CALL>broken<EOR>");
    EXPECT_EQ(malformed.exitCode, 1);
    EXPECT_EQ(malformed.jsonLines().value(0), (QJsonObject{{"error", "short"}, {"recordsBeforeError", 2}}));
    EXPECT_EQ(runTool({"adif", dir.path() + u"/missing.adi"_s}).exitCode, 1);
}

TEST(ToolBenchDxcc, ImportsALogAndResolvesACallList)
{
    QTemporaryDir dir;
    const ToolResult adif = runTool({"bench", "adif", writeFile(dir, u"log.adi"_s, kAdif)});
    ASSERT_EQ(adif.exitCode, 0) << adif.err.constData();
    const QJsonObject import = adif.jsonLines().last();
    // QJsonObject::keys returns the names sorted, so the expected list is alphabetical.
    EXPECT_EQ(import.keys(), (QStringList{"parse_MBps", "parse_s", "records"}));
    EXPECT_EQ(import["records"], 3);
    EXPECT_TRUE(import["parse_s"].isDouble() && import["parse_s"].toDouble() >= 0.0) << import["parse_s"].toVariant().toString().toStdString();
    EXPECT_GT(import["parse_MBps"].toDouble(), 0.0);

    const QString ctyFile = writeFile(dir, u"cty.dat"_s, shippedCty());
    const QString calls = writeFile(dir, u"calls.txt"_s, "DL1ABC\nEA8/DL1ABC\nDL1ABC/MM\nK1ABC/KH6\n");
    const QString dump = dir.path() + u"/dump.tsv"_s;
    const ToolResult cty = runTool({"bench", "cty", ctyFile, calls, dump});
    ASSERT_EQ(cty.exitCode, 0) << cty.err.constData();
    const QJsonObject figures = cty.jsonLines().last();
    EXPECT_EQ(figures["lookups"], 4);
    // DL1ABC/MM is looked up but has no entity, hence 3 of 4.
    EXPECT_EQ(figures["resolved"], 3);
    EXPECT_GT(figures["parse_s"].toDouble(), 0.0);
    EXPECT_GT(figures["lookups_per_s"].toDouble(), 0.0);
    QFile written(dump);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The dump keeps the order of the call list, and an unresolved call keeps its line with
    // nothing after the tab.
    EXPECT_EQ(written.readAll(), QByteArray("DL1ABC\t230\nEA8/DL1ABC\t29\nDL1ABC/MM\t\nK1ABC/KH6\t110\n"));
}
