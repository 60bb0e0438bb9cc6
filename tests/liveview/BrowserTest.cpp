// The live page in a real headless browser (Debian's chromium through puppeteer-core), fed by
// quorvel-tool run --web with a scripted session: WSJT-X datagrams on loopback, reception
// reports through mosquitto. One browser and one broker for the whole group.

#include "../tool/ToolRunner.h"
#include "matching/MatchRowStyle.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/MosquittoBroker.h"
#include "support/TestCertificates.h"
#include "common/Preferences.h"
#include "radio/Time.h"
#include "ui/Theme.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// chromium, driven through driver.mjs: one command a line in, one answer a line out.
class Browser final {
public:
    // Starts node and chromium without waiting for them: the browser comes up while the first
    // test starts its tool, and the first command waits until it is ready.
    bool launch()
    {
        // The script is started by its bare name, so node must run in the driver's folder to find
        // it.
        m_node.setWorkingDirectory(QStringLiteral(QUORVEL_BROWSER_DRIVER_DIR));
        // Answers are read from standard output line by line; error messages mixed into it would
        // break the JSON.
        m_node.setProcessChannelMode(QProcess::SeparateChannels);
        m_node.start(QStringLiteral("node"), {QStringLiteral("driver.mjs")});
        return m_node.waitForStarted();
    }
    // Asks the driver to quit first, so that it can end on its own, and kills node if that takes
    // more than 10 s. The second wait lets the killed process finish before QProcess is destroyed.
    ~Browser()
    {
        if (m_node.state() != QProcess::NotRunning) {
            m_node.write("{\"cmd\":\"quit\"}\n");
            if (!m_node.waitForFinished(10000)) {
                m_node.kill();
                m_node.waitForFinished();
            }
        }
    }
    // Sends one command and blocks for its answer. A failure is added to the running test but does
    // not stop it; the caller receives whatever result the answer held, or an empty object.
    QJsonObject run(const QJsonObject &command)
    {
        if (m_broken)
            return {};
        // The first answer expected from the driver is its ready line, read before the first
        // command is written. Once m_ready is set, the condition stops there and later calls skip
        // this wait.
        if (!m_ready && !(m_ready = readAnswer(std::chrono::seconds(60)).value("ready").toBool())) {
            m_broken = true; // one failure and one wait, not one per command
            ADD_FAILURE() << "node and chromium with puppeteer-core (scripts/setup.sh) did not start: "
                          << m_node.readAllStandardError().constData();
            return {};
        }
        // Compact JSON contains no line breaks, so the newline marks the end of the command.
        m_node.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
        const QJsonObject answer = readAnswer(std::chrono::seconds(30));
        if (!answer.value("ok").toBool())
            ADD_FAILURE() << "browser: " << QJsonDocument(command).toJson().constData() << " → "
                          << QJsonDocument(answer).toJson().constData() << m_node.readAllStandardError().constData();
        return answer.value("result").toObject();
    }
    QJsonObject read() { return run({{"cmd", "read"}}); }
    bool waitFor(const QString &text)
    {
        run({{"cmd", "wait"}, {"text", text}});
        // run() hands back just the result part of an answer, so success is taken from the flag
        // that readAnswer() stored.
        return m_lastOk;
    }

private:
    QJsonObject readAnswer(std::chrono::milliseconds timeout)
    {
        QDeadlineTimer deadline(timeout);
        // Waits in slices of 100 ms until a full line is there, the time is up or node has ended.
        // In the last two cases the line read below is normally empty, which parses to an empty
        // object and so counts as not ok.
        while (!m_node.canReadLine() && !deadline.hasExpired() && m_node.state() == QProcess::Running)
            m_node.waitForReadyRead(100);
        const QJsonObject answer = QJsonDocument::fromJson(m_node.readLine()).object();
        m_lastOk = answer.value("ok").toBool();
        return answer;
    }
    QProcess m_node;
    bool m_ready = false;
    bool m_broken = false;
    bool m_lastOk = false;
};

QString rgb(const QColor &colour)
{
    // Has the form in which browsers report computed colours, spaces after the commas included,
    // since the tests compare it as text.
    return QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

QJsonObject rowOf(const QJsonObject &page, const QString &call)
{
    for (const QJsonValue row : page["rows"].toArray())
        if (row["call"] == call)
            return row.toObject();
    // For a call not on the page the empty object makes the comparisons that follow fail, instead
    // of stopping the test here.
    return {};
}

class LivePageInBrowser : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Launched first because it needs the longest start: the broker and the first tool come up
        // in the meantime.
        s_browser = new Browser;
        ASSERT_TRUE(s_browser->launch()) << "node (scripts/setup.sh)";
        s_certificates = new TestCertificates;
        s_broker = new MosquittoBroker(*s_certificates);
        ASSERT_TRUE(s_broker->start()) << s_broker->error().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_browser;
        // The broker was built from the certificates, so it goes before them.
        delete s_broker;
        delete s_certificates;
    }

    void TearDown() override
    {
        if (m_tool.state() != QProcess::NotRunning)
            interrupt(m_tool);
    }

    // quorvel-tool run in the language given, with the live view at the address; gives the
    // address it says on standard error.
    QString startTool(const QString &language, const QString &web)
    {
        {
            // The inner block ends the life of this object before the tool opens the same file.
            Preferences preferences(m_dir.path() + "/preferences.json");
            preferences.setText("interfaceLanguage", language);
            preferences.setText("ctyHost", "127.0.0.1:1");
        }
        m_tool.start(QStringLiteral(QUORVEL_TOOL),
                     {"run", "--call", "dl1abc", "--port", "0", "--preferences",
                      m_dir.path() + "/preferences.json", "--feed-host", s_broker->host(), "--feed-port",
                      QString::number(s_broker->webSocketPort()), "--ca", s_certificates->caFile(), "--web", web, "--json", "--tick", "100"});
        // Failures are reported as an empty address, because GoogleTest's ASSERT macros work just
        // in functions returning void; the callers assert on it.
        if (!m_tool.waitForStarted())
            return {};
        // The first line's waiting line names the free port the run listens on: "… 127.0.0.1:PORT".
        const QJsonObject first = waitForJsonLine(m_tool, [](const QJsonObject &line) { return line.contains("local"); });
        m_port = quint16(first["local"].toString().section(u':', -1).toUInt());
        if (m_port == 0)
            return {};
        // Standard error may arrive in pieces, so it is collected, and the wait goes on until the
        // line with the address has its line break. Otherwise half an address could be returned.
        QByteArray error;
        waitUntil([&] {
            error += m_tool.readAllStandardError();
            return error.contains("Live view: ") && error.indexOf('\n', error.indexOf("Live view: ")) > 0;
        }, std::chrono::seconds(20));
        const qsizetype at = error.indexOf("Live view: ");
        if (at < 0)
            return {};
        // The marker "Live view: " is 11 characters long; the address runs from behind it up to
        // the line break.
        return QString::fromUtf8(error.mid(at + 11, error.indexOf('\n', at) - at - 11));
    }

    void decode(const QString &message, int snr)
    {
        // The datagram carries its time as milliseconds of the day, so the current time is
        // converted.
        const quint32 now = millisOfDay(timestampFromMillis(QDateTime::currentMSecsSinceEpoch()));
        ASSERT_TRUE(m_wsjtx.sendTo(decodeDatagram({.timeMillis = now, .snr = snr, .message = message}), "127.0.0.1", m_port));
    }

    void report(const QString &receiver, const QString &locator, int snr)
    {
        // The feed states its times in seconds; dividing by 1000.0 keeps the milliseconds as a
        // fraction.
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        const QJsonObject spot{{"sq", 71648822779.0}, {"f", 14075123}, {"md", "FT8"}, {"rp", snr}, {"t", now},
                               {"t_tx", now}, {"sc", "DL1ABC"}, {"sl", "JO62QM"}, {"rc", receiver}, {"rl", locator},
                               {"sa", 230}, {"ra", 291}, {"b", "20m"}};
        // The topic repeats parts of the report, with the receiver's locator cut to four
        // characters: "FN42AB" becomes "FN42".
        ASSERT_TRUE(s_broker->publish("pskr/filter/v2/20m/FT8/DL1ABC/" + receiver + "/JO62/" + locator.left(4) + "/230/291",
                                      QJsonDocument(spot).toJson(QJsonDocument::Compact)));
    }

    void screenshot(const QString &name)
    {
        // Without this environment variable no pictures are taken, so ordinary runs leave no files
        // behind.
        const QString folder = qEnvironmentVariable("QUORVEL_LIVEVIEW_SCREENSHOTS");
        if (!folder.isEmpty())
            s_browser->run({{"cmd", "screenshot"}, {"path", folder + "/" + name + ".png"}});
    }

    // Shared by the whole group and created once, whereas the members below are new for each test,
    // since GoogleTest builds a fixture object per test.
    static inline TestCertificates *s_certificates = nullptr;
    static inline MosquittoBroker *s_broker = nullptr;
    static inline Browser *s_browser = nullptr;
    QTemporaryDir m_dir;
    LoopbackSocket m_wsjtx;
    quint16 m_port = 0;
    // Declared last and therefore destroyed first, before the temporary folder that holds the
    // tool's preferences is removed.
    QProcess m_tool;
};

TEST_F(LivePageInBrowser, ShowsTheSessionLiveWithTheWindowsColoursAndMarks)
{
    const QString url = startTool("en", "127.0.0.1:0");
    ASSERT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
    // Reports published before the feed is connected could be lost, as a broker passes ordinary
    // messages to current subscribers.
    ASSERT_TRUE(waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["net"] == "PSK Reporter: connected live"; })
                    .contains("net"));
    ASSERT_TRUE(m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port));
    decode("CQ K1ABC FN42", -11);
    decode("DL1ABC W1XYZ FN31", -3);
    report("K1ABC", "FN42AB", -9);
    report("W1XYZ", "FN31PR", -15);
    // A match needs both a decode and a report. Waiting for the two matches here means that the
    // page already has its rows to show when it is opened.
    ASSERT_FALSE(waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["count"] == "2 matches"; }).isEmpty());

    s_browser->run({{"cmd", "open"}, {"url", url}, {"width", 1280}});
    ASSERT_TRUE(s_browser->waitFor("W1XYZ"));
    QJsonObject page = s_browser->read();
    EXPECT_EQ(page["lang"], "en");
    EXPECT_EQ(page["count"], "2 matches");
    EXPECT_EQ(page["feed"], "PSK Reporter: connected live");
    EXPECT_EQ(page["headers"].toArray().at(6), "You receive them");
    const QJsonObject cq = rowOf(page, "K1ABC");
    EXPECT_EQ(cq["background"], rgb(Theme::rowColor(MatchRowStyle::green))) << "a CQ is green";
    EXPECT_EQ(cq["badge"], rgb(Theme::kSystemRed)) << "a new DXCC entity";
    const QJsonObject callsUs = rowOf(page, "W1XYZ");
    EXPECT_EQ(callsUs["background"], rgb(Theme::rowColor(MatchRowStyle::red))) << "calling the operator is red";
    EXPECT_TRUE(callsUs["cells"].toArray().at(7).toString().startsWith("-15 dB · ")) << "they hear us";

    // A new station appears without the page being loaded again.
    decode("CQ POTA K2DEF FN20", -7);
    report("K2DEF", "FN20QR", -1);
    ASSERT_TRUE(s_browser->waitFor("K2DEF"));
    page = s_browser->read();
    // The marker is read again after the new row has appeared, as the sign that the page opened
    // above is still the same one.
    EXPECT_EQ(page["marker"], "loaded") << "no reload";
    EXPECT_EQ(rowOf(page, "K2DEF")["mark"], "\U0001F332");
    EXPECT_EQ(rowOf(page, "K2DEF")["background"], rgb(Theme::rowColor(MatchRowStyle::green)));

    // Sorting by "they hear you": the strongest report first, then the weakest, then the window's order.
    s_browser->run({{"cmd", "click"}, {"selector", "th[data-column=them] button"}});
    page = s_browser->read();
    QStringList order;
    for (const QJsonValue row : page["rows"].toArray())
        order << row["call"].toString();
    // The reports were -1 dB for K2DEF, -9 dB for K1ABC and -15 dB for W1XYZ, so the strongest
    // first is this order; a second click on the same heading turns it round.
    EXPECT_EQ(order, (QStringList{"K2DEF", "K1ABC", "W1XYZ"}));
    s_browser->run({{"cmd", "click"}, {"selector", "th[data-column=them] button"}});
    EXPECT_EQ(s_browser->read()["rows"].toArray().at(0)["call"], "W1XYZ") << "the weakest report first";
    screenshot("live-view-desktop-en");

    // A phone: fewer columns, nothing wider than the screen.
    s_browser->run({{"cmd", "resize"}, {"width", 390}, {"height", 844}});
    page = s_browser->read();
    // Content wider than the visible area would make scrollWidth the larger of the two and force
    // sideways scrolling.
    EXPECT_LE(page["scrollWidth"].toInt(), page["clientWidth"].toInt());
    EXPECT_TRUE(page["tableFits"].toBool()) << "the table itself needs no sideways scrolling either";
    EXPECT_EQ(page["headers"].toArray().size(), 5) << QJsonDocument(page["headers"].toArray()).toJson().constData();
    screenshot("live-view-phone-en");
}

TEST_F(LivePageInBrowser, FortyFiveStationsInGermanFitBothWidthsAndTheConnectionNoteComesAndGoes)
{
    const QString url = startTool("de", "127.0.0.1:0");
    ASSERT_FALSE(url.isEmpty());
    ASSERT_TRUE(waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["net"] == "PSK Reporter: live verbunden"; })
                    .contains("net"));
    ASSERT_TRUE(m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port));
    // An evening on 20 m: callers, QSO endings and stations calling us, from every continent.
    const QStringList prefixes{"K", "W", "JA", "VK", "PY", "ZS", "OH", "EA", "G", "UA"};
    const QStringList messages{"CQ %1 FN42", "DL1ABC %1 JO62", "DJ2XY %1 RR73", "CQ POTA %1 FN20", "OE3ABC %1 -12"};
    for (int i = 0; i < 45; ++i) {
        // Prefixes repeat after 10 and digits after 9, so a pair returns after 90 steps and the 45
        // calls all differ; equal ones could share a row and spoil the count. For i = 13 this
        // gives VK, 5, N, E and V: VK5NEV.
        const QString call = prefixes[i % prefixes.size()] + QString::number(i % 9 + 1) + QChar(u'A' + i % 26)
                           + QChar(u'A' + (i / 3) % 26) + QChar(u'Q' + i % 8);
        // Message and strength follow from i as well: i = 13 sends "CQ POTA VK5NEV FN20" at -7 dB.
        // The decodes range from -20 to 4 dB and the reports from -22 to 7 dB, the same in each
        // run.
        decode(messages[i % messages.size()].arg(call), -20 + i % 25);
        report(call, "FN42AB", -22 + (i * 7) % 30);
    }
    ASSERT_FALSE(waitForJsonLine(m_tool, [](const QJsonObject &l) { return l["rows"].toArray().size() == 45; }).isEmpty());

    s_browser->run({{"cmd", "open"}, {"url", url}, {"width", 1440}, {"height", 1200}});
    ASSERT_TRUE(s_browser->waitFor("45 Übereinstimmungen"));
    QJsonObject page = s_browser->read();
    EXPECT_EQ(page["lang"], "de");
    EXPECT_EQ(page["title"], "Quorvel – Live-Ansicht");
    EXPECT_TRUE(page["headers"].toArray().contains("Du empfängst ihn"));
    EXPECT_EQ(page["rows"].toArray().size(), 45);
    // Checked while the tool is running, so that the note found after the interruption is known to
    // be new.
    EXPECT_EQ(page["connection"], "");
    EXPECT_LE(page["scrollWidth"].toInt(), page["clientWidth"].toInt());
    screenshot("live-view-desktop-de");

    s_browser->run({{"cmd", "resize"}, {"width", 390}, {"height", 844}});
    page = s_browser->read();
    EXPECT_LE(page["scrollWidth"].toInt(), page["clientWidth"].toInt());
    EXPECT_TRUE(page["tableFits"].toBool());
    screenshot("live-view-phone-de");

    // The page stays open while the tool ends, which is what makes it lose its connection.
    ASSERT_EQ(interrupt(m_tool), 0);
    ASSERT_TRUE(s_browser->waitFor("Verbindung zu Quorvel unterbrochen"));
    const QString port = url.section(u':', 2).section(u'/', 0, 0);
    // The open page can reconnect only to the address it was loaded from, so the second run must
    // take the same port rather than a free one.
    ASSERT_EQ(startTool("de", "127.0.0.1:" + port), url) << "the same address again";
    ASSERT_TRUE(s_browser->waitFor("Verbindung wieder da"));
    EXPECT_EQ(s_browser->read()["marker"], "loaded") << "reconnected without a reload";
}

} // namespace
