/*
 * Checks how the tool takes in PSK Reporter spots, live and from a recording. The live test starts
 * the tool against a local broker, waits until it reports a connection, publishes messages and
 * reads one JSON verdict for each of them. The other tests run the tool to completion, with bad
 * arguments or with a file of topic and payload lines. The helpers build matching topics and
 * payloads, with report times relative to the current clock so that the age limit can be tested.
 */
#include "ToolRunner.h"
#include "support/MosquittoBroker.h"
#include "support/TestCertificates.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>


#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace {

// txBefore: how much earlier than "t" the report says it was sent ("t_tx").
QByteArray spotPayload(const char *sender, const char *receiver, double ageSeconds, double txBefore = 0)
{
    // Times are whole seconds since the epoch. An age of 900 puts "t" fifteen minutes back, and
    // txBefore moves "t_tx" further back without touching "t".
    const double sent = double(QDateTime::currentSecsSinceEpoch()) - ageSeconds;
    return QJsonDocument(QJsonObject{{"sq", 71648822779.0}, {"f", 18101342}, {"md", "FT8"}, {"rp", -2}, {"t", sent},
                                     {"t_tx", sent - txBefore}, {"sc", sender}, {"sl", "IO91FM"}, {"rc", receiver},
                                     {"rl", "FN20GE"}, {"sa", 223}, {"ra", 291}, {"b", "17m"}})
        .toJson(QJsonDocument::Compact);
}

QString spotTopic(const char *sender, const char *receiver)
{
    // Band, mode, locators and the two numbers repeat the values in spotPayload; change them
    // together.
    return QStringLiteral("pskr/filter/v2/17m/FT8/%1/%2/IO91FM/FN20GE/223/291").arg(sender, receiver);
}

// Builds the whole expected line, so a state line with an extra key fails the comparison too.
QJsonObject state(const char *german, const char *english, bool live)
{
    return {{"state", QString::fromUtf8(german)}, {"english", QString::fromUtf8(english)}, {"live", live}};
}

} // namespace

TEST(ToolSpots, WatchesTheOwnCallsReportsUntilCtrlC)
{
    TestCertificates certificates;
    MosquittoBroker broker(certificates);
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();

    QProcess tool;
    // The call is passed in lower case with blanks around it, yet reports published under G6EES
    // must arrive: MQTT topics are case-sensitive, so the tool has to tidy the call first.
    tool.start(QStringLiteral(QUORVEL_TOOL), {"spots", "--call", " g6ees ", "--host", "127.0.0.1", "--port",
                                              QString::number(broker.webSocketPort()), "--ca", certificates.caFile()});
    // Both states are read before anything is published, because a broker does not pass an
    // ordinary message on to a client that subscribes later.
    const QList<QJsonObject> states = readJsonLines(tool, 2);
    ASSERT_EQ(states.size(), 2) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(states[0], state("PSK Reporter: verbinde …", "PSK Reporter: connecting …", false));
    EXPECT_EQ(states[1], state("PSK Reporter: live verbunden", "PSK Reporter: connected live", true));

    // One fresh report, one past the 600 s limit and one that is not JSON. The verdicts are
    // expected in this order.
    ASSERT_TRUE(broker.publish(spotTopic("G6EES", "KB3Z"), spotPayload("G6EES", "kb3z", 75)));
    ASSERT_TRUE(broker.publish(spotTopic("G6EES", "KB3Z"), spotPayload("G6EES", "KB3Z", 900)));
    ASSERT_TRUE(broker.publish(spotTopic("G6EES", "KB3Z"), "no json"));
    const QList<QJsonObject> spots = readJsonLines(tool, 3);
    ASSERT_EQ(spots.size(), 3);

    const QJsonObject &accepted = spots[0];
    EXPECT_EQ(accepted["accepted"], true);
    // The spot keeps the receiver as sent, in lower case, while the key below has it in capitals.
    EXPECT_EQ(accepted["spot"].toObject()["rc"], "kb3z");
    EXPECT_EQ(accepted["key"].toObject(), (QJsonObject{{"call", "KB3Z"}, {"band", "17m"}, {"mode", "FT8"}}));
    EXPECT_EQ(accepted["snr"], -2);
    EXPECT_EQ(accepted["locator"], "FN20GE");
    const QDateTime time = QDateTime::fromString(accepted["time"].toString(), Qt::ISODateWithMs);
    // The tolerance of 30 s covers the time that passes between building the payload and this
    // check.
    EXPECT_NEAR(time.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch() - 75, 30);
    EXPECT_FALSE(accepted.contains("reason"));

    EXPECT_EQ(spots[1]["accepted"], false);
    EXPECT_EQ(spots[1]["reason"], "older than 600 s");
    EXPECT_FALSE(spots[1].contains("key"));
    // The key must be there with a null value; isNull would be false if it were absent.
    EXPECT_TRUE(spots[2]["spot"].isNull());
    EXPECT_EQ(spots[2]["reason"], "payload is not a JSON object");

    EXPECT_EQ(interrupt(tool), 0);
}

TEST(ToolSpots, ExplainsBadArguments)
{
    QTemporaryDir folder;
    const QString notPem = folder.filePath("not.pem");
    QFile file(notPem);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a certificate");
    // Closing writes the buffered text to disk before the tool is pointed at the file.
    file.close();

    struct Case {
        const char *name;
        QStringList args;
        int exitCode;
        const char *message;
    };
    // Arguments that are wrong as typed end with 2, an authority file that cannot be used with 1.
    // 65536 is the first number above the 16-bit port range. Each message needs to be only a part
    // of the error output.
    const Case cases[] = {
        {"no call", {"spots"}, 2, "usage"},
        {"call without a digit", {"spots", "--call", "NOCALL"}, 2, "not a valid callsign"},
        {"port zero", {"spots", "--call", "G6EES", "--port", "0"}, 2, "not a port number"},
        {"port too large", {"spots", "--call", "G6EES", "--port", "65536"}, 2, "not a port number"},
        {"host with a blank", {"spots", "--call", "G6EES", "--host", "mqtt pskreporter"}, 2, "not a host name"},
        {"missing authority file", {"spots", "--call", "G6EES", "--ca", folder.filePath("none.pem")}, 1,
         "cannot read"},
        {"authority file without a certificate", {"spots", "--call", "G6EES", "--ca", notPem}, 1, "no PEM certificate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult result = runTool(c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.err.contains(c.message)) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST(ToolBenchSpots, RunsEveryPayloadThroughIntake)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("spots.tsv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One recorded message: topic, tab, payload, newline.
    const auto line = [](const char *sender, const char *receiver, const QByteArray &payload) {
        return spotTopic(sender, receiver).toUtf8() + '\t' + payload + '\n';
    };
    file.write(line("G6EES", "KB3Z", spotPayload("G6EES", "KB3Z", 60)));
    // The extra newline leaves a blank line in the file, which must not count as a message.
    file.write(line("G6EES", "K1JT", spotPayload("G6EES", "K1JT", 30)) + "\n");
    // Judged at the moment each would have arrived (its "t" and a second), an hour-old report
    // counts; one sent more than ten minutes before it reached the feed does not.
    file.write(line("G6EES", "W1AW", spotPayload("G6EES", "W1AW", 3600)) + line("G6EES", "W1AW", "[]"));
    // Arrival is one second after "t", so this report is 601 + 1 = 602 s old and refused. The next
    // one is 599 + 1 = 600 s old, exactly on the limit, and counts.
    file.write(line("G6EES", "W1AW", spotPayload("G6EES", "W1AW", 3600, 601)));
    file.write(line("G6EES", "W1AW", spotPayload("G6EES", "W1AW", 7200, 599)));
    file.close();

    const ToolResult own = runTool({"bench", "spots", path});
    ASSERT_EQ(own.exitCode, 0) << own.err.toStdString();
    const QJsonObject summary = own.jsonLines().last();
    EXPECT_EQ(summary.keys(), (QStringList{"accepted", "messages", "messages_per_s", "parse_s"}));
    EXPECT_EQ(summary["messages"], 6);
    // Refused are "[]", which is JSON but not an object, and the report sent 601 s before its "t".
    EXPECT_EQ(summary["accepted"], 4);
    EXPECT_GT(summary["messages_per_s"].toDouble(), 0);

    // With another call the same six messages are still read and counted, but none is accepted.
    const QList<QJsonObject> otherCallLines = runTool({"bench", "spots", path, "--call", "DL1ABC"}).jsonLines();
    ASSERT_FALSE(otherCallLines.isEmpty());
    const QJsonObject otherCall = otherCallLines.last();
    EXPECT_EQ(otherCall.value("messages"), 6);
    EXPECT_EQ(otherCall.value("accepted"), 0) << "present and zero";

    const ToolResult missing = runTool({"bench", "spots", folder.filePath("none.tsv")});
    EXPECT_EQ(missing.exitCode, 1);
    // The same path is overwritten with a line that has a blank where the tab belongs; line
    // numbers in the error start at 1.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("pskr/filter/v2/17m/FT8/G6EES/KB3Z {}\n");
    file.close();
    const ToolResult noTab = runTool({"bench", "spots", path});
    EXPECT_EQ(noTab.exitCode, 1);
    EXPECT_TRUE(noTab.err.contains("line 1: no tab")) << noTab.err.toStdString();
}
