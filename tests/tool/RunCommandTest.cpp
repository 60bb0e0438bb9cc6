/*
 * Tests the run subcommand as a whole: a child process that listens for WSJT-X datagrams, can
 * follow a broker, and prints its state as JSON lines or as a table. The fixture gives each test
 * its own preferences file. startTool starts the process, waits for its first status line and
 * takes the UDP port from it, after which tests send datagrams there and wait for a line that
 * meets a condition. tableRun does the same for the table, in a pseudo-terminal or a pipe, and
 * returns the whole output. Runs are normally ended by an interrupt and must then exit with 0.
 */
#include "ToolRunner.h"
#include "common/Preferences.h"
#include "support/DatagramBuilder.h"
#include "support/LoopbackSocket.h"
#include "support/MosquittoBroker.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// The core as quorvel-tool run drives it, on preferences of its own in English, with the
// simulated WSJT-X on one side and, where a test gives one, a broker on the other.
class ToolRun : public ::testing::Test {
protected:
    // Runs before each test, and the Preferences object is gone again before the tool is started
    // on the same file. The language is fixed because the tests compare English texts.
    void SetUp() override
    {
        Preferences preferences(preferencesFile());
        preferences.setText("interfaceLanguage", "en");
        preferences.setText("ctyHost", "127.0.0.1:1"); // no download attempts from the tests
    }

    QString preferencesFile() const { return m_dir.path() + "/preferences.json"; }

    // Starts the tool with --port 0, so the system picks a free UDP port and tests do not collide.
    // The chosen port is known only from the first line that contains "local", which is why
    // nothing can be sent before this returns. The tick of 100 ms keeps the waits short.
    void startTool(const QStringList &extra)
    {
        m_tool.start(QStringLiteral(QUORVEL_TOOL),
                     QStringList{"run", "--call", "dl1abc", "--port", "0", "--preferences", preferencesFile(), "--json",
                                 "--tick", "100"} + extra);
        ASSERT_TRUE(m_tool.waitForStarted());
        const QJsonObject first = waitForJsonLine(m_tool, [](const QJsonObject &line) { return line.contains("local"); });
        ASSERT_FALSE(first.isEmpty()) << m_tool.readAllStandardError().toStdString();
        m_port = portNamedIn(first["local"].toString());
        // 0 is what portNamedIn gives when the line does not end in a number.
        ASSERT_NE(m_port, 0) << first["local"].toString().toStdString();
    }

    // The port a run on --port 0 listens on, from its waiting line "… at 127.0.0.1:PORT".
    static quint16 portNamedIn(const QString &waitingLine)
    {
        return quint16(waitingLine.section(u':', -1).trimmed().toUInt());
    }

    // A decode carries only its time of day, so it is stamped with the current one to count as
    // just heard. The -11 here is the figure the row shows as "-11 dB".
    QByteArray decode(const QString &message) const
    {
        const quint32 now = millisOfDay(timestampFromMillis(QDateTime::currentMSecsSinceEpoch()));
        return decodeDatagram({.timeMillis = now, .snr = -11, .message = message});
    }

    // Returns an empty object when the call is not listed, which the waiting conditions use to
    // skip lines printed before the station appears.
    static QJsonObject rowOf(const QJsonObject &line, const QString &call)
    {
        for (const QJsonValue row : line["rows"].toArray())
            if (row["call"] == call)
                return row.toObject();
        return {};
    }

    struct TableRun {
        // Stays at -1 when the tool does not start, or when the terminal run does not end normally
        // in time.
        int exitCode = -1;
        QByteArray output;
    };

    // quorvel-tool run printing its table, into a terminal of the given width (the pseudo-
    // terminal of script(1)) or, for width 0, into a pipe; ended with Ctrl-C once a station
    // is listed.
    TableRun tableRun(int width, bool noColour)
    {
        // There is no --json here, so the table is printed. The feed is pointed at port 1 of this
        // machine to keep the run away from the public service.
        const QStringList args{"run", "--call", "dl1abc", "--port", "0", "--preferences", preferencesFile(),
                               "--feed-host", "127.0.0.1", "--feed-port", "1", "--tick", "100"};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first, because a NO_COLOR set in the environment of whoever runs the tests would
        // turn off the colours that one case expects.
        environment.remove("NO_COLOR");
        if (noColour)
            environment.insert("NO_COLOR", "1");
        QProcess tool;
        tool.setProcessEnvironment(environment);
        if (width > 0) {
            // The width has to be set inside the new terminal, before the tool starts. exec then
            // replaces the shell, so that Ctrl-C and the exit code concern the tool itself. The
            // arguments are put in single quotes and must not contain any.
            QString command = QStringLiteral("stty cols %1 rows 30 && exec '" QUORVEL_TOOL "'").arg(width);
            for (const QString &arg : args)
                command += " '" + arg + "'";
            // With -e, script ends with the exit code of its command; the typescript it insists on
            // writing goes to /dev/null.
            tool.start("script", {"-q", "-e", "-c", command, "/dev/null"});
        } else {
            tool.start(QStringLiteral(QUORVEL_TOOL), args);
        }
        TableRun run;
        if (!tool.waitForStarted())
            return run;
        // Collects output into run.output until the text is found at or after from, or 20 s have
        // passed. Earlier output is searched as well, so text that has already arrived is found
        // without waiting.
        auto readUntil = [&](const QByteArray &text, qsizetype from = 0) {
            const QDeadlineTimer deadline(20000);
            while (run.output.indexOf(text, from) < 0 && !deadline.hasExpired()) {
                tool.waitForReadyRead(100);
                run.output += tool.readAllStandardOutput();
            }
            return run.output.indexOf(text, from) >= 0;
        };
        if (readUntil("Local:") && readUntil("\n", run.output.indexOf("Local:"))) {
            const qsizetype at = run.output.indexOf("Local:");
            m_port = portNamedIn(QString::fromUtf8(run.output.mid(at, run.output.indexOf('\n', at) - at)));
            // The status goes first, as it carries the dial frequency that puts the station on
            // 20m.
            m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port);
            m_wsjtx.sendTo(decode("DL1ABC K1ABC FN42"), "127.0.0.1", m_port);
            readUntil("K1ABC");
        }
        // In a terminal the byte 3 is turned into an interrupt by the terminal driver and reaches
        // the tool that way; a pipe has no such driver, so the process is interrupted directly.
        if (width > 0) {
            tool.write("\x03"); // Ctrl-C typed into the terminal
            run.exitCode = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
        } else {
            run.exitCode = interrupt(tool);
        }
        if (tool.state() != QProcess::NotRunning) {
            tool.kill(); // our own child, by its handle
            tool.waitForFinished();
        }
        // Fetches what was printed between the last read and the exit.
        run.output += tool.readAllStandardOutput();
        // A terminal turns each newline into a carriage return and a newline. Undoing that lets
        // terminal and pipe output be compared with the same texts.
        run.output.replace("\r\n", "\n");
        return run;
    }

    // Declared before m_tool and so destroyed after it: a tool still running is ended before its
    // preferences directory is deleted.
    QTemporaryDir m_dir;
    QProcess m_tool;
    quint16 m_port = 0;
    LoopbackSocket m_wsjtx;
};

} // namespace

TEST_F(ToolRun, ShowsStationsFromRealDatagramsUntilCtrlC)
{
    // The own locator is what the distance to K1ABC in FN42 is measured from.
    startTool({"--feed-host", "127.0.0.1", "--feed-port", "1", "--locator", "jo62qm"});
    ASSERT_TRUE(m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port));
    ASSERT_TRUE(m_wsjtx.sendTo(decode("DL1ABC K1ABC FN42"), "127.0.0.1", m_port));

    // Lines printed before the decode was handled do not list the station and are passed over.
    const QJsonObject line = waitForJsonLine(m_tool, [](const QJsonObject &l) { return !rowOf(l, "K1ABC").isEmpty(); });
    const QJsonObject row = rowOf(line, "K1ABC");
    ASSERT_FALSE(row.isEmpty()) << m_tool.readAllStandardError().toStdString();
    EXPECT_EQ(row["band"], "20m");
    EXPECT_EQ(row["mode"], "FT8");
    EXPECT_EQ(row["style"], "red");
    EXPECT_EQ(row["them"], "Calling you");
    EXPECT_TRUE(row["you"].toString().startsWith("-11 dB · "));
    EXPECT_EQ(row["continent"], "NA");
    EXPECT_EQ(row["needed"], 2);
    EXPECT_GT(row["distance"].toInt(), 5000);
    // No feed is connected, so nothing confirms the other direction and the station counts as
    // received only, not as a match.
    EXPECT_EQ(line["count"], "0 matches + 1 station (receive only)");
    EXPECT_EQ(line["local"], "Reception: 1 decode · latest 20m FT8");
    EXPECT_EQ(line["forward"], "Forwarding off. Apply changes with Start / restart.");

    EXPECT_EQ(interrupt(m_tool), 0);
    // Given as dl1abc on the command line and stored in capitals.
    EXPECT_EQ(Preferences(preferencesFile()).text("call"), u"DL1ABC") << "Start stored the settings";
}

TEST_F(ToolRun, ASecondRunOnTheSameFileIsRefusedUntilTheFirstIsGone)
{
    startTool({"--feed-host", "127.0.0.1", "--feed-port", "1"});
    // Shares only the preferences file with the first run. With --port 0 it gets a UDP port of its
    // own, so a refusal cannot come from a port conflict.
    const QStringList second{"run", "--call", "dl1abc", "--port", "0", "--preferences", preferencesFile(), "--json",
                             "--feed-host", "127.0.0.1", "--feed-port", "1"};
    QProcess refused;
    refused.start(QStringLiteral(QUORVEL_TOOL), second);
    ASSERT_TRUE(refused.waitForFinished(20000));
    EXPECT_EQ(refused.exitCode(), 1);
    const QString error = QString::fromUtf8(refused.readAllStandardError());
    // The message must be there in English and in German.
    EXPECT_TRUE(error.contains("is already in use") && error.contains("ist schon in Gebrauch")) << error.toStdString();
    EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << "it never started";

    // A holder that is killed leaves its lock file behind; the next start takes it over.
    ::kill(pid_t(m_tool.processId()), SIGKILL);
    // The next start must wait until the killed process is really gone, or it could still meet a
    // living holder. SIGKILL cannot be handled, so the tool had no chance to tidy up.
    ASSERT_TRUE(m_tool.waitForFinished(10000));
    QProcess next;
    next.start(QStringLiteral(QUORVEL_TOOL), second);
    ASSERT_TRUE(next.waitForStarted());
    const QJsonObject line = waitForJsonLine(next, [](const QJsonObject &l) { return l.contains("local"); });
    EXPECT_FALSE(line.isEmpty()) << next.readAllStandardError().toStdString();
    EXPECT_EQ(interrupt(next), 0);
}

TEST_F(ToolRun, SaysOnceWhatLoadingTheFileDropped)
{
    // Replaces what SetUp wrote, so the language and the unreachable ctyHost have to be repeated
    // here. The one bad entry is remoteMinutes, an integer given as the text "seven".
    QFile file(preferencesFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"format":"quorvel-preferences","version":1,"values":{"interfaceLanguage":{"text":"en"},)"
               R"("ctyHost":{"text":"127.0.0.1:1"},"remoteMinutes":{"integer":"seven"}}})");
    file.close();
    startTool({"--feed-host", "127.0.0.1", "--feed-port", "1"});
    EXPECT_EQ(interrupt(m_tool), 0);
    // Read after the tool has ended, so the count covers the whole run and a repeated message
    // would show up.
    const QString error = QString::fromUtf8(m_tool.readAllStandardError());
    EXPECT_EQ(error.count("Settings: 1 unreadable entry dropped, all others kept. The original file is kept as "), 1)
        << error.toStdString();
    EXPECT_TRUE(error.contains(preferencesFile() + ".unreadable-")) << error.toStdString();
    EXPECT_EQ(Preferences(preferencesFile()).text("ctyHost"), u"127.0.0.1:1") << "what read is kept";
}

TEST_F(ToolRun, MatchesAgainstALiveBroker)
{
    TestCertificates certificates;
    MosquittoBroker broker(certificates);
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    startTool({"--feed-host", broker.host(), "--feed-port", QString::number(broker.webSocketPort()), "--ca",
               certificates.caFile()});
    // The spot below must not be published before the tool is connected, or it would miss it.
    ASSERT_FALSE(waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["net"] == "PSK Reporter: connected live"; })
                     .isEmpty());

    ASSERT_TRUE(m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port));
    ASSERT_TRUE(m_wsjtx.sendTo(decode("CQ K1ABC FN42"), "127.0.0.1", m_port));
    const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    // Reports the opposite direction of the decode above: K1ABC heard DL1ABC at -9. Hearing each
    // other on the same band and mode is what makes a match.
    const QJsonObject spot{{"sq", 71648822779.0}, {"f", 14075123}, {"md", "FT8"}, {"rp", -9}, {"t", now},
                           {"t_tx", now}, {"sc", "DL1ABC"}, {"sl", "JO62QM"}, {"rc", "K1ABC"}, {"rl", "FN42AB"},
                           {"sa", 230}, {"ra", 291}, {"b", "20m"}};
    ASSERT_TRUE(broker.publish("pskr/filter/v2/20m/FT8/DL1ABC/K1ABC/JO62/FN42/230/291",
                               QJsonDocument(spot).toJson(QJsonDocument::Compact)));

    // The station can be listed from the decode alone before the spot arrives, so the wait is for
    // the count and not for the row.
    const QJsonObject line = waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["count"] == "1 match"; });
    ASSERT_FALSE(line.isEmpty()) << m_tool.readAllStandardError().toStdString();
    const QJsonObject row = rowOf(line, "K1ABC");
    EXPECT_EQ(row["style"], "green");
    EXPECT_EQ(row["state"], "CQ");
    // The -9 is the "rp" of the published spot.
    EXPECT_TRUE(row["them"].toString().startsWith("-9 dB · "));
    EXPECT_EQ(row["margin"], 10) << QJsonDocument(row).toJson().toStdString();
    EXPECT_TRUE(line["diagnostics"].toString().startsWith("MQTT: 1 received · 1 accepted"));
    EXPECT_EQ(interrupt(m_tool), 0);
}

TEST_F(ToolRun, TheTableFitsTheTerminalAndIsColouredOnlyThere)
{
    // The three runs change one condition at a time: a terminal with colour, the same terminal
    // with NO_COLOR, then a pipe without a width.
    const TableRun coloured = tableRun(40, false);
    EXPECT_EQ(coloured.exitCode, 0) << coloured.output.constData();
    // Forty columns hold CALL to STATE; YOU and everything after it is dropped.
    EXPECT_TRUE(coloured.output.contains("\n\x1b[1mCALL         BAND   MODE  STATE\x1b[0m\n")) << coloured.output.constData();
    // The STATE column is empty for this row, and the colour reset follows FT8 directly, so no
    // padding is printed after the last filled column.
    EXPECT_TRUE(coloured.output.contains("\n\x1b[31mK1ABC        20m    FT8\x1b[0m\n")) << "a station calling the operator is red";

    const TableRun plain = tableRun(40, true);
    EXPECT_EQ(plain.exitCode, 0) << plain.output.constData();
    EXPECT_TRUE(plain.output.contains("\nCALL         BAND   MODE  STATE\n")) << plain.output.constData();
    EXPECT_TRUE(plain.output.contains("\nK1ABC        20m    FT8\n")) << plain.output.constData();
    EXPECT_FALSE(plain.output.contains('\x1b')) << "NO_COLOR";

    const TableRun piped = tableRun(0, false);
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_TRUE(piped.output.contains("\nCALL         BAND   MODE  STATE YOU")) << piped.output.constData();
    // ENTITY followed directly by the newline shows that it is the last column and that nothing
    // was cut off.
    EXPECT_TRUE(piped.output.contains("ENTITY\n")) << "no terminal, no width limit";
    EXPECT_FALSE(piped.output.contains('\x1b')) << "a pipe";
}

TEST_F(ToolRun, RefusesWhatStartWouldRefuse)
{
    // A call that is too short passes the command line but is refused at the start, so the code is
    // 1 and not the 2 of a usage error.
    const ToolResult badCall = runTool({"run", "--call", "K1", "--preferences", preferencesFile()});
    EXPECT_EQ(badCall.exitCode, 1);
    EXPECT_TRUE(badCall.err.contains("Please enter a valid callsign and UDP port (1–65535)."));

    // Keeps a UDP port occupied while the tool is told to listen on that same port.
    LoopbackSocket holder;
    const ToolResult busy = runTool({"run", "--call", "DL1ABC", "--port", QString::number(holder.port()),
                                     "--preferences", preferencesFile(), "--feed-host", "127.0.0.1", "--feed-port", "1"});
    EXPECT_EQ(busy.exitCode, 1);
    // The match stops before the error detail, which is left open.
    EXPECT_TRUE(busy.err.contains("Unable to open UDP port (error"));

    const ToolResult badCa = runTool({"run", "--call", "DL1ABC", "--ca", "/nonexistent.pem", "--preferences", preferencesFile()});
    EXPECT_EQ(badCa.exitCode, 1);
    EXPECT_TRUE(badCa.err.contains("/nonexistent.pem"));

    // The refresh interval that tests shorten is a number of milliseconds, never 0.
    for (const QByteArray tick : {"0", "fast"}) {
        const ToolResult badTick = runTool({"run", "--call", "DL1ABC", "--tick", QString::fromLatin1(tick),
                                            "--preferences", preferencesFile()});
        EXPECT_EQ(badTick.exitCode, 2);
        EXPECT_TRUE(badTick.err.contains("--tick: \"" + tick + "\" is not a number of milliseconds")) << badTick.err.constData();
    }
}
