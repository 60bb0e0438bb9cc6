/*
 * Tests the UDP commands of quorvel-tool from outside: the real binary runs as a child process,
 * real datagrams pass over loopback sockets, and the checks read its JSON lines, error text, log
 * files and exit code. Commands that end by themselves go through runTool, those that keep going
 * are held by RunningTool. Where the tool picks its own port, a test must first read that port
 * from the output before it can send. Across the tests, exit code 2 stands for a mistake in the
 * arguments and 1 for a failure while carrying them out.
 */
#include "ToolRunner.h"
#include "support/DatagramBuilder.h"
#include "support/Fixtures.h"
#include "support/LoopbackSocket.h"
#include "wsjtx/ReplyWire.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// quorvel-tool running beside the test, for the commands that keep going until stopped.
class RunningTool final {
public:
    explicit RunningTool(const QStringList &args)
    {
        m_process.start(QStringLiteral(QUORVEL_TOOL), args);
        m_process.waitForStarted();
    }
    // A test that stops early at a failed ASSERT still leaves no child behind. The wait after kill
    // lets the process end before m_process is destroyed.
    ~RunningTool()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill(); // our own child, by its handle
            m_process.waitForFinished();
        }
    }

    // Reads standard error until a line matches; gives the first capture, or empty on time-out.
    QString awaitError(const QRegularExpression &pattern)
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // Matching runs over everything read so far, so a pattern split between two reads is
            // still found. The text is kept after a match, so a later call can match earlier
            // output again.
            m_err += m_process.readAllStandardError();
            const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(m_err));
            if (match.hasMatch())
                return match.captured(1);
            // This wait watches standard output, the default read channel, so new error text need
            // not end it early. The 50 ms limit makes the loop look at standard error regularly
            // anyway.
            m_process.waitForReadyRead(50);
        }
        return {};
    }

    // The next count JSON lines of standard output (fewer on time-out).
    QList<QJsonObject> awaitLines(int count) { return readJsonLines(m_process, count, std::chrono::seconds(10)); }

    // Ctrl-C, then the exit status of a clean end (−1 otherwise).
    int interrupt() { return quorvel::test::interrupt(m_process); }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_err;
};

// Builds one record as the log holds it: four fields parted by tabs, the last being the datagram
// in Base64 behind its prefix. An empty datagram leaves nothing after the prefix.
QString logLine(const QString &time, const QString &source, const QString &summary, const QByteArray &datagram)
{
    return time + u'\t' + source + u'\t' + summary + QStringLiteral("\tBASE64=") + QString::fromLatin1(datagram.toBase64())
         + u'\n';
}

// The name is fixed, so a second call with the same folder replaces the first log. The file closes
// when the function returns, which puts the content on disk before a tool is started on it.
QString writeLog(const QTemporaryDir &folder, const QString &content)
{
    const QString path = folder.filePath("Quorvel-UDP-2026-12-16.txt");
    QFile file(path);
    // ASSERT_TRUE cannot be used here, as it returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.toUtf8());
    return path;
}

const QRegularExpression kIsoMillis(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));

TEST(ToolListen, ShowsAnswersForwardsAndLogsEveryDatagramUntilCtrlC)
{
    QTemporaryDir logFolder;
    LoopbackSocket gridTracker;
    ASSERT_TRUE(gridTracker.ok());
    // Port 0 lets the system choose a free one, which the tool then names on standard error. The
    // call sign is given in lower case although the decode has W9XYZ, so addressedToMe further
    // down also shows that case does not matter.
    RunningTool tool({"listen", "--port", "0", "--own", "w9xyz", "--log", logFolder.path(), "--forward",
                      QString::number(gridTracker.port())});
    const quint16 port = tool.awaitError(QRegularExpression("listening on 127\\.0\\.0\\.1:(\\d+)")).toUShort();
    ASSERT_NE(port, 0) << tool.process().readAllStandardError().constData();

    LoopbackSocket wsjtx;
    const QByteArray heartbeat = loadFixture("wsjtx-2.6.1/heartbeat_wsjtx_schema2.hex").datagram;
    const QByteArray status = statusDatagram(14074000, "FT8");
    const QByteArray decode = loadFixture("wsjtx-2.6.1/decode_report_to_us.hex").datagram;
    // The empty datagram goes last. Once three lines have been read, anything further on standard
    // output would have to come from it.
    const QList<QByteArray> sent{heartbeat, status, decode, QByteArray()};
    for (const QByteArray &datagram : sent)
        ASSERT_TRUE(wsjtx.sendTo(datagram, "127.0.0.1", port));

    const auto answer = wsjtx.receive();
    ASSERT_TRUE(answer);
    // The expected answer is built from the same Heartbeat by the program's own ReplyWire, so this
    // checks that it is sent, not how its bytes are laid out.
    EXPECT_EQ(answer->bytes, *ReplyWire::heartbeat(heartbeat));
    EXPECT_EQ(answer->port, port) << "the Heartbeat is answered from the listening socket";
    // Forwarding must keep both the bytes and the order of the three datagrams that have content.
    for (const QByteArray &datagram : sent.first(3)) {
        const auto forwarded = gridTracker.receive();
        ASSERT_TRUE(forwarded);
        EXPECT_EQ(forwarded->bytes, datagram);
    }

    const QList<QJsonObject> lines = tool.awaitLines(3);
    ASSERT_EQ(lines.size(), 3);
    const QString peer = QStringLiteral("127.0.0.1:%1").arg(wsjtx.port());
    for (const QJsonObject &line : lines) {
        EXPECT_EQ(line["peer"].toString(), peer);
        EXPECT_TRUE(kIsoMillis.match(line["received"].toString()).hasMatch()) << line["received"].toString().toStdString();
    }
    EXPECT_EQ(lines[0]["heartbeat"].toString(), QString::fromLatin1(ReplyWire::heartbeat(heartbeat)->toHex()));
    // The band is derived from the 14074000 Hz in the status datagram.
    EXPECT_EQ(lines[1]["message"]["band"].toString(), "20m");
    EXPECT_EQ(lines[2]["message"]["text"].toString(), "W9XYZ K1ABC -12");
    EXPECT_TRUE(lines[2]["addressedToMe"].toBool());

    // The tool has to end before its log is read, since only then is everything it had to write in
    // the files.
    ASSERT_EQ(tool.interrupt(), 0);
    EXPECT_TRUE(tool.process().readAllStandardOutput().isEmpty()) << "the empty datagram is not delivered";
    QByteArray log;
    // Logs are split by UTC day, so a run across midnight leaves two files. Joining whatever is in
    // the folder keeps the checks below independent of the date.
    for (const QString &name : QDir(logFolder.path()).entryList(QDir::Files)) {
        QFile file(logFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        log += file.readAll();
    }
    const QString text = QString::fromUtf8(log);
    EXPECT_TRUE(text.startsWith("# Quorvel UDP receive log"));
    EXPECT_TRUE(text.contains('\t' + peer + "\tWSJT-X type=0 client=WSJT-X\tBASE64=" + heartbeat.toBase64() + '\n'));
    EXPECT_TRUE(text.contains("\tWSJT-X type=1 client=WSJT-X STATUS frequency=14074000 Hz mode=FT8\tBASE64="));
    // The decode's time depends on the day of the run and is matched loosely. The Base64 text is
    // escaped because it may contain a plus sign, which has a meaning of its own in a pattern.
    EXPECT_TRUE(QRegularExpression("\tWSJT-X type=2 client=WSJT-X DECODE time=\\S+Z band=20m mode=FT8 snr=-10 dB "
                                   "message=W9XYZ K1ABC -12\tBASE64=" + QRegularExpression::escape(decode.toBase64()))
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST(ToolListen, RefusesAPortInUseAndBadOptions)
{
    // Holds its port for the whole test, so the tool's attempt to open the same one must fail with
    // EADDRINUSE.
    LoopbackSocket other;
    const ToolResult held = runTool({"listen", "--port", QString::number(other.port())});
    EXPECT_EQ(held.exitCode, 1);
    EXPECT_TRUE(held.err.contains(
        QStringLiteral("Unable to open UDP port (error %1). Is another app using it?").arg(EADDRINUSE).toUtf8()))
        << held.err.constData();

    // In turn: no port, a port one above the highest (65535), an unknown mode, forwarding to port
    // 0, and a log folder that does not exist. Had listen accepted one of them, it would keep
    // running instead of returning with code 2.
    const QList<QStringList> mistakes{{"listen"},
                                      {"listen", "--port", "65536"},
                                      {"listen", "--port", "2238", "--mode", "broadcast"},
                                      {"listen", "--port", "2238", "--forward", "0"},
                                      {"listen", "--port", "2238", "--log", "/nonexistent/folder"}};
    for (const QStringList &args : mistakes) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult result = runTool(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_FALSE(result.err.isEmpty());
    }
}

TEST(ToolDecodeLog, ReadsEachRecordAtItsReceptionTime)
{
    QTemporaryDir folder;
    const QByteArray decode = loadFixture("wsjtx-2.6.1/decode_report_to_us.hex").datagram;
    const QString path = writeLog(folder, "# Quorvel UDP receive log · UTC dates/times · UTF-8\n"
                                          "# received UTC / source / decoded summary / original datagram Base64\n"
                                          + logLine("2026-12-16 06:29:01.934 UTC", "127.0.0.1:50000", "a decode", decode)
                                          + "2026-12-16 06:29:02.000 UTC\t127.0.0.1:50000\tcut off\n"
                                          + logLine("2026-12-16 06:29:03.000 UTC", "127.0.0.1:50000", "Unparsed datagram", "x"));
    const ToolResult result = runTool({"decode", "--own", "W9XYZ", "--log", path});
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_TRUE(result.err.contains("line 4: 3 tab-separated fields instead of 4")) << result.err.constData();
    const QList<QJsonObject> lines = result.jsonLines();
    // The broken line costs only itself: the records before and after it are printed and the exit
    // code stays 0.
    ASSERT_EQ(lines.size(), 2);
    // The date comes from the record and not from today's clock. The decode's slot began at
    // 06:28:45, about 17 seconds before it was received at 06:29:01.934.
    EXPECT_EQ(lines[0]["message"]["time"].toString(), "2026-12-16T06:28:45.000Z");
    EXPECT_TRUE(lines[0]["addressedToMe"].toBool());
    EXPECT_EQ(lines[0]["received"].toString(), "2026-12-16T06:29:01.934Z");
    EXPECT_EQ(lines[0]["source"].toString(), "127.0.0.1:50000");
    EXPECT_EQ(lines[0]["summary"].toString(), "a decode");
    EXPECT_EQ(lines[1]["summary"].toString(), "Unparsed datagram");

    // A missing log is a failure of the run and not a mistake in the arguments, hence 1 and not 2.
    EXPECT_EQ(runTool({"decode", "--log", folder.filePath("missing.txt")}).exitCode, 1);
}

TEST(ToolReplay, SendsTheRecordsInOrderWithTheirSpacingDivided)
{
    QTemporaryDir folder;
    // The records lie 400 ms apart, which becomes 200 ms at double speed. The line that is no
    // record must be skipped without stopping the replay, and the record with an empty datagram
    // must still be sent.
    const QString path = writeLog(folder, logLine("2026-12-16 06:29:01.000 UTC", "127.0.0.1:1", "s", "first")
                                              + logLine("2026-12-16 06:29:01.400 UTC", "127.0.0.1:1", "s", "second")
                                              + "not a record\n"
                                              + logLine("2026-12-16 06:29:01.800 UTC", "127.0.0.1:1", "s", QByteArray())
                                              + logLine("2026-12-16 06:29:02.200 UTC", "127.0.0.1:1", "s", "last"));
    LoopbackSocket receiver;
    RunningTool tool({"replay", path, "--to", QStringLiteral("127.0.0.1:%1").arg(receiver.port()), "--speed", "2"});
    QList<QByteArray> arrived;
    QElapsedTimer sinceFirst;
    qint64 lastAt = 0;
    while (arrived.size() < 4) {
        const auto datagram = receiver.receive();
        // Tests whether something arrived at all, so the empty datagram passes and only a time-out
        // fails.
        ASSERT_TRUE(datagram) << "after " << arrived.size() << " datagrams";
        // The clock starts at the first arrival so that the tool's start-up time is not counted.
        if (arrived.isEmpty())
            sinceFirst.start();
        lastAt = sinceFirst.elapsed();
        arrived.append(datagram->bytes);
    }
    EXPECT_EQ(arrived, (QList<QByteArray>{"first", "second", QByteArray(), "last"}));
    // The 50 ms below 600 allow for a first datagram that was read late, which shortens the
    // measured span. There is no upper limit, so a slow machine does not fail the test.
    EXPECT_GE(lastAt, 550) << "1.2 s of original spacing at twice the speed is 600 ms";
    ASSERT_TRUE(tool.process().waitForFinished(10000));
    EXPECT_EQ(tool.process().exitCode(), 0);
    EXPECT_EQ(QJsonDocument::fromJson(tool.process().readAllStandardOutput()).object()["sent"].toInt(), 4);
    EXPECT_TRUE(tool.process().readAllStandardError().contains("line 3: "));
}

TEST(ToolReplay, FastIgnoresTheSpacingAndMistakesAreRefused)
{
    QTemporaryDir folder;
    // An hour apart: only back-to-back sending ends within the tool runner's time-out.
    const QString path = writeLog(folder, logLine("2026-12-16 06:00:00.000 UTC", "127.0.0.1:1", "s", "first")
                                              + logLine("2026-12-16 07:00:00.000 UTC", "127.0.0.1:1", "s", "second"));
    LoopbackSocket receiver;
    const QString to = QStringLiteral("127.0.0.1:%1").arg(receiver.port());
    const ToolResult fast = runTool({"replay", path, "--to", to, "--fast"});
    ASSERT_EQ(fast.exitCode, 0) << fast.err.constData();
    EXPECT_EQ(fast.jsonLines().value(0)["sent"].toInt(), 2);
    // The tool has already ended by now; the datagrams have been waiting in the receiver's socket.
    EXPECT_EQ(receiver.receive()->bytes, "first");
    EXPECT_EQ(receiver.receive()->bytes, "second");

    // In turn: no destination, one without a port, port 0, a speed of zero, a speed that is no
    // number, and a speed together with --fast, which contradict each other.
    const QList<QStringList> mistakes{{"replay", path},
                                      {"replay", path, "--to", "127.0.0.1"},
                                      {"replay", path, "--to", "127.0.0.1:0"},
                                      {"replay", path, "--to", to, "--speed", "0"},
                                      {"replay", path, "--to", to, "--speed", "fast"},
                                      {"replay", path, "--to", to, "--speed", "2", "--fast"}};
    for (const QStringList &args : mistakes) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult result = runTool(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_FALSE(result.err.isEmpty());
    }
    EXPECT_EQ(runTool({"replay", folder.filePath("missing.txt"), "--to", to}).exitCode, 1);
}

TEST(ToolReplay, CtrlCStopsBetweenDatagramsAndStillSaysHowManyWent)
{
    QTemporaryDir folder;
    const QString path = writeLog(folder, logLine("2026-12-16 06:00:00.000 UTC", "127.0.0.1:1", "s", "first")
                                              + logLine("2026-12-16 07:00:00.000 UTC", "127.0.0.1:1", "s", "an hour later"));
    LoopbackSocket receiver;
    RunningTool tool({"replay", path, "--to", QStringLiteral("127.0.0.1:%1").arg(receiver.port())});
    // Once the first datagram is here, the tool has an hour to wait before the next, so the
    // interruption falls into that pause.
    const auto first = receiver.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, "first");
    ASSERT_EQ(tool.interrupt(), 0);
    const QByteArray out = tool.process().readAllStandardOutput();
    // The whole text is compared, so the order of the keys and the newline at the end count as
    // well.
    EXPECT_EQ(out, "{\"sent\":1,\"failed\":0,\"interrupted\":true}\n");
    EXPECT_FALSE(receiver.receive(std::chrono::milliseconds(200))) << "the second record stays unsent";
}

TEST(ToolBenchUdp, CountsTheDecodesItReceivesAndEndsWhenTheyStop)
{
    // The argument 0 asks for a free port, which the first JSON line then names.
    RunningTool tool({"bench", "wsjtx-udp", "0"});
    const QList<QJsonObject> ready = tool.awaitLines(1);
    ASSERT_EQ(ready.size(), 1);
    const auto port = quint16(ready[0]["listening"].toInt());
    ASSERT_NE(port, 0);
    LoopbackSocket wsjtx;
    // Every fourth datagram, starting with i = 0, is a status: 50 of the 200, which leaves 150
    // decodes. A bench that counted all datagrams would report 200.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(wsjtx.sendTo(i % 4 == 0 ? statusDatagram(14074000, "FT8") : decodeDatagram({}), "127.0.0.1", port));
    // The first call took just one line, so this one gets the result, which appears when the bench
    // has seen no datagram for a while.
    const QList<QJsonObject> result = tool.awaitLines(1);
    ASSERT_EQ(result.size(), 1) << "the bench ends one second after the last datagram";
    EXPECT_EQ(result[0]["decodes"].toInt(), 150);
    EXPECT_TRUE(result[0].contains("decodes_per_s"));
    ASSERT_TRUE(tool.process().waitForFinished(10000));
    EXPECT_EQ(tool.process().exitCode(), 0);
}

} // namespace
