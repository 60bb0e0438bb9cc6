/*
 * Runs the MQTT client against a real mosquitto and passes what it delivers through spot intake,
 * then does the same across a broker restart and with a broker that refuses the client. The
 * fixture's connect hooks two callbacks that append to m_states and m_results, and the tests run
 * the event loop until these lists show what they wait for. Messages are published only after the
 * client is live.
 */
#include "support/Printers.h"

#include "feed/FeedState.h"
#include "feed/MQTT.h"
#include "feed/SpotIntake.h"
#include "support/EventLoop.h"
#include "support/MosquittoBroker.h"
#include "support/TestCertificates.h"
#include "web/WebTransport.h"

#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

Timestamp wallClock()
{
    return timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
}

QString topic(const QString &band, const QString &mode, const QString &sender, const QString &receiver)
{
    // Topic and payload are built apart, so a test can publish a payload whose sender differs from
    // the one in the topic.
    return QStringLiteral("pskr/filter/v2/%1/%2/%3/%4/JO62QM/FN42/230/291").arg(band, mode, sender, receiver);
}

// A report as the feed sends it, sent by sender, heard by receiver ageSeconds ago.
QJsonObject report(const QString &sender, const QString &receiver, double ageSeconds)
{
    // A negative age gives a time in the future: -60 means one minute from now.
    const double sent = double(QDateTime::currentSecsSinceEpoch()) - ageSeconds;
    return {{"sq", 71648822779.0}, {"f", 14075842}, {"md", "FT8"},    {"rp", -12},  {"t", sent},
            {"t_tx", sent},        {"sc", sender},  {"sl", "JO62QM"}, {"rc", receiver}, {"rl", "FN42HN"},
            {"sa", 230},           {"ra", 291},     {"b", "20m"}};
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The live feed against Debian's mosquitto over TLS, as the application runs it: the client
// delivers, spot intake judges with the own call and the wall clock.
class MqttBrokerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    void connect(MosquittoBroker &broker)
    {
        // The short reconnect delay lets the 500 ms wait in the restart test span more than one
        // attempt.
        const MQTTIntervals intervals{.watchdog = 1s, .silence = 65s, .noSubAck = 5s, .reconnect = 200ms};
        m_client = std::make_unique<MQTT>(m_transport, broker.host(), broker.webSocketPort(), intervals);
        // Both callbacks are set before start so that the first state, Connecting, is recorded
        // too.
        m_client->onState = [this](FeedState state) { m_states.append({feedStateText(state), feedStateIsLive(state)}); };
        m_client->onSpot = [this](QByteArrayView payload) {
            // The clock is read at delivery, so a report's age includes the time it spent on its
            // way; the ages used in the tests leave room for that.
            m_results.append(intakeSpot(payload, QStringLiteral("DL1ABC"), wallClock()));
        };
        m_client->start(QStringLiteral("DL1ABC"));
    }
    bool waitForLive() { return waitUntil([&] { return m_client->isLive(); }, 20s); }
    bool lastStateIs(FeedState state) const
    {
        return !m_states.isEmpty() && m_states.last() == std::pair(feedStateText(state), feedStateIsLive(state));
    }

    static TestCertificates *s_certificates;
    // Reads s_certificates while the fixture is being built, which works because SetUpTestSuite
    // runs before the first fixture exists. Adds the authority behind the broker's certificate to
    // those trusted.
    WebTransport m_transport{*TlsTrust::withExtraAuthorities({s_certificates->caFile()})};
    // Declared after m_transport so that the client is destroyed before the transport it uses.
    std::unique_ptr<MQTT> m_client;
    QList<std::pair<QString, bool>> m_states;
    QList<Expected<AcceptedSpot, SpotRejection>> m_results;
};

TestCertificates *MqttBrokerTest::s_certificates = nullptr;

} // namespace

TEST_F(MqttBrokerTest, ReceivesTheOwnCallsReportsAndJudgesEach)
{
    MosquittoBroker broker(*s_certificates);
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    connect(broker);
    // The client goes live only once its subscription is confirmed, so whatever is published from
    // here on finds the subscription in place.
    ASSERT_TRUE(waitForLive()) << broker.log().toStdString();
    EXPECT_TRUE(lastStateIs(FeedState::Live));

    QJsonObject noReport = report("DL1ABC", "W1AW", 60);
    noReport.remove("rp");
    QJsonObject lowerMode = report("DL1ABC", "K1JT", 60);
    lowerMode["md"] = " ft8 ";
    // Goes out below under DL1ABC's topic, so the broker delivers it and intake has to notice that
    // the payload names G6EES.
    QJsonObject otherInPayload = report("G6EES", "K1ABC", 60);

    struct Message {
        const char *name;
        QString topic;
        QByteArray payload;
        std::optional<SpotRejection> rejection = {};
    };
    // The first entry must remain the one that is not delivered, because results are matched to
    // messages by an offset of one. An entry without a rejection is expected to be accepted.
    const Message messages[] = {
        {"another sender's topic is not ours", topic("20m", "FT8", "G6EES", "K1ABC"),
         json(report("G6EES", "K1ABC", 60))},
        {"a fresh report", topic("20m", "FT8", "DL1ABC", "K1ABC"), json(report("DL1ABC", "K1ABC", 90))},
        {"another sender in the payload", topic("20m", "FT8", "DL1ABC", "K1ABC"), json(otherInPayload),
         SpotRejection::OtherSender},
        {"too old", topic("20m", "FT8", "DL1ABC", "K1ABC"), json(report("DL1ABC", "K1ABC", 700)),
         SpotRejection::TooOld},
        {"from the future", topic("20m", "FT8", "DL1ABC", "K1ABC"), json(report("DL1ABC", "K1ABC", -60)),
         SpotRejection::InFuture},
        {"without a report", topic("20m", "FT8", "DL1ABC", "W1AW"), json(noReport)},
        {"mode in lower case with blanks", topic("20m", "FT8", "DL1ABC", "K1JT"), json(lowerMode)},
        {"receiver without a digit", topic("20m", "FT8", "DL1ABC", "NOCALL"), json(report("DL1ABC", "NOCALL", 60)),
         SpotRejection::InvalidReceiver},
        {"not a JSON object", topic("20m", "FT8", "DL1ABC", "K1ABC"), "<html>", SpotRejection::NotAnObject},
    };
    for (const Message &message : messages) {
        ASSERT_TRUE(broker.publish(message.topic, message.payload)) << broker.error().toStdString();
    }
    const qsizetype delivered = std::size(messages) - 1; // all but the other sender's
    ASSERT_TRUE(waitUntil([&] { return m_results.size() >= delivered; }, 20s));
    // Runs on after the last expected result, so that a surplus delivery would show in the exact
    // count below.
    runEventLoop(200ms);
    ASSERT_EQ(m_results.size(), delivered);

    for (qsizetype i = 0; i < delivered; ++i) {
        // Nine messages give eight results: m_results[0] belongs to messages[1], the fresh report,
        // and m_results[7] to messages[8], the one that is no JSON object.
        const Message &message = messages[i + 1];
        const auto &result = m_results[i];
        SCOPED_TRACE(message.name);
        EXPECT_EQ(result ? std::nullopt : std::optional(result.error()), message.rejection);
    }
    const AcceptedSpot &fresh = *m_results[0];
    EXPECT_EQ(fresh.key, (Key{"K1ABC", "20m", "FT8"}));
    EXPECT_EQ(fresh.report.snr, -12);
    EXPECT_EQ(fresh.report.locator->code(), "FN42HN");
    // Result 4 is the report without "rp": it is accepted, with no value for the SNR.
    EXPECT_EQ(m_results[4]->report.snr, std::nullopt);
    // Result 5 was sent with the mode " ft8 ", so the key shows that intake trims it and puts it
    // in upper case.
    EXPECT_EQ(m_results[5]->key, (Key{"K1JT", "20m", "FT8"}));
}

TEST_F(MqttBrokerTest, ReconnectsWhenTheBrokerComesBack)
{
    MosquittoBroker broker(*s_certificates);
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    connect(broker);
    ASSERT_TRUE(waitForLive()) << broker.log().toStdString();

    broker.kill();
    // Either state will do: after 200 ms the client moves from Reconnecting to Connecting, and the
    // poll may see only the later one. The history is searched for Reconnecting further down.
    ASSERT_TRUE(waitUntil([&] { return lastStateIs(FeedState::Reconnecting) || lastStateIs(FeedState::Connecting); }));
    EXPECT_FALSE(m_client->isLive());
    runEventLoop(500ms); // a few attempts against the dead port
    EXPECT_FALSE(m_client->isLive());
    EXPECT_TRUE(m_states.contains(std::pair(feedStateText(FeedState::Reconnecting), false)));

    // The client keeps the port it was given in connect, so it can go live again only if the
    // broker comes back on that same port.
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    ASSERT_TRUE(waitForLive()) << broker.log().toStdString();
    ASSERT_TRUE(broker.publish(topic("20m", "FT8", "DL1ABC", "K1ABC"), json(report("DL1ABC", "K1ABC", 30))));
    ASSERT_TRUE(waitUntil([&] { return !m_results.isEmpty(); }));
    EXPECT_TRUE(m_results[0]) << "the new subscription delivers";
}

TEST_F(MqttBrokerTest, ABrokerThatRefusesTheClientLeavesItReconnecting)
{
    MosquittoBroker broker(*s_certificates, {.refuseWebSocketClients = true});
    ASSERT_TRUE(broker.start()) << broker.error().toStdString();
    connect(broker);
    ASSERT_TRUE(waitUntil([&] { return lastStateIs(FeedState::Reconnecting); }));
    EXPECT_EQ(m_states.first(), std::pair(feedStateText(FeedState::Connecting), false));
    // Searches the whole history, since a short live phase before the refusal would not show in
    // the last state.
    EXPECT_FALSE(m_states.contains(std::pair(feedStateText(FeedState::Live), true)));
}
