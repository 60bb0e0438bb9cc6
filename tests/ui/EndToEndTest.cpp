// The real program, as an operator starts it: its own process on the offscreen platform with a
// preferences file and --start, WSJT-X decodes over loopback UDP and reception reports through
// a real mosquitto broker over TLS. What the program shows is read through the hook that test
// builds carry (a JSON file of the table and status lines written after every refresh).
// With QUORVEL_SCREENSHOT_DIR set, the same session also makes the README's pictures.

#include "common/Preferences.h"
#include "common/PreferencesLock.h"
#include "radio/Time.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/MosquittoBroker.h"
#include "support/TestCertificates.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

struct Station {
    const char *message;
    int snr;
    const char *receiver; // who reports us, or nullptr
    int reportSnr;
    const char *receiverLocator; // where its call puts it, so the distances shown are true
    int receiverEntity;          // its DXCC entity number
};

// An evening on 20 m as the pictures show it: CQs, a new country, an activator, a station
// calling us, one we only hear (and so do not list).
const Station kEvening[] = {
    {"CQ K1ABC FN42", -12, "K1ABC", -9, "FN42AB", 291},
    {"CQ JA1XYZ PM95", -18, "JA1XYZ", -21, "PM95VQ", 339},
    {"CQ POTA W4POT EM73", -6, "W4POT", -3, "EM73TU", 291},
    {"DL1ABC VK2DX QF56", -15, "VK2DX", -17, "QF56OD", 150},
    {"EA8ZZ OH2BH RR73", -4, "OH2BH", 2, "KP20LE", 224},
    {"CQ DX ZL1AA RF70", -20, nullptr, 0, nullptr, 0},
    {"CQ PY2ABC GG66", -10, "PY2ABC", -14, "GG66QJ", 108},
};

class EndToEndTest : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    void SetUp() override
    {
        ASSERT_TRUE(m_broker.start()) << m_broker.error().toStdString();
        {
            Preferences preferences(path("config/preferences.json"));
            preferences.setText("call", "DL1ABC");
            preferences.setText("port", "0"); // the test build listens on a free port and names it
            preferences.setText("ownLocator", "JO62QM");
            preferences.setText("feedHost", m_broker.host());
            preferences.setInteger("feedPort", m_broker.webSocketPort());
            preferences.setTexts("trustedAuthorityFiles", {s_certificates->caFile()});
            preferences.setText("ctyHost", "127.0.0.1:1");
            preferences.setText("interfaceLanguage", GetParam());
            preferences.setBoolean("enableReply", true);
            preferences.setText("mapTileURL", QString()); // no tiles from the internet
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("HOME", m_dir.path());
        environment.insert("XDG_CONFIG_HOME", path("config"));
        environment.insert("XDG_DATA_HOME", path("data"));
        environment.insert("XDG_CACHE_HOME", path("cache"));
        environment.insert("QUORVEL_TEST_STATE", path("state.json"));
        environment.insert("QUORVEL_TEST_TICK", "100"); // the state is written at every tick
        const QString pictures = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
        if (!pictures.isEmpty()) {
            // The pictures show the window as it opens on a 1680 × 1050 screen, not on the
            // offscreen platform's default 800 × 600 one, which would squeeze it to its minimum.
            QFile screen(path("screen.json"));
            ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
            screen.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1680, "height": 1050,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screen.close();
            environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + path("screen.json"));
            environment.insert("QUORVEL_TEST_SCREENSHOT",
                               pictures + QStringLiteral("/main-window-%1.png").arg(GetParam()));
            environment.insert("QUORVEL_TEST_SCREENSHOT_ROWS", QString::number(reported()));
        }
        m_program.setProcessEnvironment(environment);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QUORVEL_BINARY, {"--preferences", path("config/preferences.json"), "--start"});
        ASSERT_TRUE(m_program.waitForStarted(10000)) << m_program.errorString().toStdString();
    }

    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    static int reported()
    {
        return int(std::count_if(std::begin(kEvening), std::end(kEvening), [](const Station &s) { return s.receiver; }));
    }

    QString path(const QString &name) const { return m_dir.path() + "/" + name; }

    QJsonObject state()
    {
        QFile file(path("state.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QJsonObject row(const QString &call)
    {
        for (const QJsonValue &row : state().value("rows").toArray())
            if (row.toObject().value("call").toString() == call)
                return row.toObject();
        return {};
    }

    void publishReport(const Station &station)
    {
        const double now = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        const QString locator = QString::fromLatin1(station.receiverLocator);
        const QJsonObject payload{{"sq", 71648822779.0}, {"f", 14075123},     {"md", "FT8"},
                                  {"rp", station.reportSnr}, {"t", now},      {"t_tx", now},
                                  {"sc", "DL1ABC"},      {"sl", "JO62QM"},    {"rc", station.receiver},
                                  {"rl", locator},       {"sa", 230},         {"ra", station.receiverEntity},
                                  {"b", "20m"}};
        const QString topic = QStringLiteral("pskr/filter/v2/20m/FT8/DL1ABC/%1/JO62/%2/230/%3")
                                  .arg(QString::fromLatin1(station.receiver), locator.left(4))
                                  .arg(station.receiverEntity);
        ASSERT_TRUE(m_broker.publish(topic, QJsonDocument(payload).toJson(QJsonDocument::Compact)))
            << m_broker.error().toStdString();
    }

    void sendDecode(const QString &message, int snr)
    {
        const Timestamp now = timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
        ASSERT_TRUE(m_wsjtx.sendTo(decodeDatagram({.timeMillis = millisOfDay(now), .snr = snr, .message = message}),
                                   "127.0.0.1", m_port));
    }

    static TestCertificates *s_certificates;
    MosquittoBroker m_broker{*s_certificates};
    QTemporaryDir m_dir;
    QProcess m_program;
    LoopbackSocket m_wsjtx;
    quint16 m_port = 0;
};

TestCertificates *EndToEndTest::s_certificates = nullptr;

} // namespace

TEST_P(EndToEndTest, AStationHeardOnBothSidesAppearsInTheRunningProgram)
{
    ASSERT_TRUE(waitUntil([&] { return state().value("net").toString() == u"PSK Reporter: live verbunden"; }, 30s))
        << "the feed did not come up: " << m_broker.log().toStdString();
    // The waiting line names the port the program listens on.
    const QString waiting = state().value("local").toString();
    m_port = quint16(waiting.section(u':', -1).toUInt());
    ASSERT_NE(m_port, 0) << waiting.toStdString();
    ASSERT_TRUE(m_wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", m_port));
    for (const Station &station : kEvening)
        sendDecode(station.message, station.snr);
    for (const Station &station : kEvening)
        if (station.receiver)
            publishReport(station);

    ASSERT_TRUE(waitUntil([&] { return row("K1ABC").value("them").toString().startsWith(u"-9 dB"); }, 20s))
        << QJsonDocument(state()).toJson().toStdString();
    const bool english = QByteArray(GetParam()) == "en";
    EXPECT_EQ(row("K1ABC").value("style").toString(), u"green");
    EXPECT_EQ(row("VK2DX").value("style").toString(), u"red");
    EXPECT_EQ(state().value("windowTitle").toString(),
              english ? u"Quorvel – live from your receiver" : u"Quorvel – direkt aus deinem Empfang");
    EXPECT_TRUE(waitUntil([&] { return state().value("rows").toArray().size() == reported(); }))
        << QJsonDocument(state()).toJson().toStdString();
    EXPECT_TRUE(row("ZL1AA").isEmpty()) << "heard here only";

    // The end of a desktop session: the program ends as its quit command does.
    m_program.terminate();
    ASSERT_TRUE(m_program.waitForFinished(10000));
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    Preferences saved(path("config/preferences.json"));
    EXPECT_TRUE(saved.contains("mainWindowGeometry"));
    EXPECT_EQ(saved.text("call"), u"DL1ABC") << "Start stored what it used";
}

INSTANTIATE_TEST_SUITE_P(Language, EndToEndTest, ::testing::Values("de", "en"));

TEST(EndToEndLock, TheWindowRefusesAPreferencesFileInUse)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/preferences.json");
    Bilingual refusal;
    const auto held = PreferencesLock::acquire(file, &refusal); // as a running quorvel-tool run holds it
    ASSERT_TRUE(held);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", dir.path());
    program.setProcessEnvironment(environment);
    program.start(QUORVEL_BINARY, {"--preferences", file});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("ist schon in Gebrauch"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("is already in use"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "it wrote nothing";
}
