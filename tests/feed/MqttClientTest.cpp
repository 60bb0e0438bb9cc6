/*
 * Drives the MQTT client against a scripted broker whose replies a test can replace or switch off,
 * and checks the packets it sends, the states it reports and the payloads it hands over. Callbacks
 * append to m_states and m_spots, and the tests poll these lists and the broker's record of
 * received packets. Replies are changed before start, because the broker answers as packets come
 * in. The time limits count on the fake clock but are noticed only on a real watchdog tick, so a
 * test advances the clock and then runs the event loop.
 */
#include "support/Printers.h"

#include "ScriptedBroker.h"
#include "feed/FeedState.h"
#include "feed/MQTT.h"
#include "feed/MqttCodec.h"
#include "support/EventLoop.h"
#include "support/FakeClock.h"
#include "support/TestCertificates.h"
#include "web/WebTransport.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

struct State {
    QString text;
    bool live = false;
    friend bool operator==(const State &, const State &) = default;
};

// The live flags are written out here, while the callbacks take them from feedStateIsLive, so a
// wrong answer from that function fails the comparisons.
const State kConnecting{feedStateText(FeedState::Connecting), false};
const State kLive{feedStateText(FeedState::Live), true};
const State kReconnecting{feedStateText(FeedState::Reconnecting), false};

// GoogleTest finds this by argument-dependent lookup and uses it to print states in failure
// messages.
void PrintTo(const State &state, std::ostream *os)
{
    *os << state.text.toStdString() << (state.live ? " (live)" : "");
}

QByteArray publish(const QByteArray &payload, quint8 firstByte = 0x30)
{
    const QByteArray topic = "pskr/filter/v2/17m/FT8/G6EES/KB3Z/IO91FM/FN20GE/223/291";
    QByteArray body = mqttString(QString::fromLatin1(topic));
    // Bits 0x06 hold the QoS. MQTT puts a packet identifier between topic and payload only when it
    // is above 0: 0x30 gets none, 0x32 gets identifier 7.
    if (firstByte & 0x06)
        body += QByteArray::fromHex("0007");
    return mqttPacket(firstByte, body + payload);
}

// Clock-driven rules run on a fake clock that the test moves; the watchdog ticks and the
// reconnect delay are real but short.
class MqttClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    void start(WebTransport &transport)
    {
        // The 150 ms of tick() cover about five watchdog periods of 30 ms. The 65 s and 20 s pass
        // on m_clock and cost no real time.
        const MQTTIntervals intervals{.watchdog = 30ms, .silence = 65s, .noSubAck = 20s, .reconnect = 100ms};
        m_client = std::make_unique<MQTT>(transport, m_broker.host(), m_broker.port(), intervals, m_clock);
        m_client->onState = [this](FeedState state) { m_states.append({feedStateText(state), feedStateIsLive(state)}); };
        m_client->onSpot = [this](QByteArrayView payload) { m_spots.append(payload.toByteArray()); };
        m_client->start(QStringLiteral("G6EES"));
    }
    void start() { start(m_transport); }

    bool waitForState(const State &state, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&] { return !m_states.isEmpty() && m_states.last() == state; }, timeout);
    }
    bool waitForMessages(quint8 firstByte, qsizetype count = 1)
    {
        return waitUntil([&] { return m_broker.receivedOfType(firstByte) >= count; });
    }
    // Lets a few watchdog ticks pass.
    void tick() { runEventLoop(150ms); }

    static TestCertificates *s_certificates;
    ScriptedBroker m_broker{*s_certificates};
    WebTransport m_transport{*TlsTrust::withExtraAuthorities({s_certificates->caFile()})};
    FakeClock m_clock;
    // Declared after the broker, the transport and the clock so that it is destroyed before them.
    std::unique_ptr<MQTT> m_client;
    QList<State> m_states;
    QList<QByteArray> m_spots;
};

TestCertificates *MqttClientTest::s_certificates = nullptr;

} // namespace

TEST_F(MqttClientTest, ConnectsSubscribesKeepsAliveAndGoesLive)
{
    start();
    ASSERT_TRUE(waitForState(kLive));
    EXPECT_EQ(m_states, (QList<State>{kConnecting, kLive}));
    EXPECT_TRUE(m_client->isLive());

    const ScriptedBroker::Connection &connection = m_broker.connections().at(0);
    EXPECT_EQ(connection.path, "/mqtt");
    EXPECT_EQ(connection.subprotocol, "mqtt");
    ASSERT_GE(connection.received.size(), 2);
    const QByteArray connect = connection.received[0];
    // In order: CONNECT with 29 bytes to follow, the name "MQTT", protocol level 4, the clean
    // session flag, a keep-alive of 45 s and an identifier length of 17. The identifier pattern
    // below has 5 + 8 + 1 + 3 = 17 characters, and 10 + 2 + 17 gives the 29.
    EXPECT_EQ(connect.left(14), QByteArray::fromHex("101d00044d5154540402002d0011"));
    const QString clientIdentifier = QString::fromLatin1(connect.mid(14));
    EXPECT_TRUE(QRegularExpression("^qrvl_[0-9A-F]{8}-[0-9A-F]{3}$").match(clientIdentifier).hasMatch());
    // A watchdog tick may fall between CONNECT and CONNACK on a busy machine: its PINGREQ may
    // come first, but the next other packet is the subscription.
    QList<QByteArray> afterConnect = connection.received.mid(1);
    afterConnect.removeIf([](const QByteArray &packet) { return packet == QByteArray::fromHex("c000"); });
    ASSERT_FALSE(afterConnect.isEmpty());
    EXPECT_EQ(afterConnect.first(), subscribePacket(u"G6EES"));

    ASSERT_TRUE(waitForMessages(0xc0, 2)) << "PINGREQ on every watchdog tick";
    EXPECT_EQ(m_states.size(), 2) << "pings answered: the feed stays live";
}

TEST_F(MqttClientTest, DeliversReportsOnlyOnceTheSubscriptionIsConfirmed)
{
    // Without a scripted SUBACK the client stays subscribed but unconfirmed until the test sends
    // the acknowledgement itself.
    m_broker.subAck.reset();
    m_broker.pingResp.reset(); // a PINGRESP must not land between the halves of a split report
    start();
    ASSERT_TRUE(waitForMessages(0x82));
    m_broker.send(publish(R"({"early":1})"));
    tick();
    EXPECT_TRUE(m_spots.isEmpty()) << "a PUBLISH before the SUBACK is dropped";

    // SUBACK and half a report in one message, the rest in the next.
    const QByteArray split = publish(R"({"rc":"KB3Z","rp":-2})");
    // The cut falls inside the topic: 2 header bytes, 2 bytes of topic length and 16 topic
    // characters. The client has to keep this beginning until the next message brings the rest.
    m_broker.send(QByteArray::fromHex("9003000100") + split.left(20));
    ASSERT_TRUE(waitForState(kLive));
    m_broker.send(split.mid(20));
    // Two packets in one WebSocket message: message borders and packet borders are independent in
    // both directions.
    m_broker.send(publish(R"({"qos":1})", 0x32) + publish("not json"));
    m_broker.send(publish("[1,2]"));
    // Sending the packet as text keeps its bytes because all are below 0x80, the length byte
    // included: 2 + 55 + 13 = 70. A body of 128 bytes or more would set the top bit there, and
    // UTF-8 would turn that byte into two.
    m_broker.sendText(QString::fromLatin1(publish(R"({"text":true})")));
    ASSERT_TRUE(waitUntil([&] { return m_spots.size() >= 5; }));
    tick();

    ASSERT_EQ(m_spots.size(), 5);
    EXPECT_EQ(m_spots[0], R"({"rc":"KB3Z","rp":-2})");
    EXPECT_EQ(m_spots[1], R"({"qos":1})") << "QoS 1: the packet identifier is skipped";
    EXPECT_EQ(m_spots[2], "not json") << "handed over as it came: intake judges it";
    EXPECT_EQ(m_spots[3], "[1,2]");
    EXPECT_EQ(m_spots[4], R"({"text":true})") << "a text message counts as its UTF-8 bytes";
    EXPECT_EQ(m_broker.receivedOfType(0x40), 0) << "no PUBACK";
    EXPECT_EQ(m_states.last(), kLive);
}

TEST_F(MqttClientTest, SubscribesAfterConnAckWhenBothAcknowledgementsShareAMessage)
{
    m_broker.connAck.reset();
    m_broker.subAck.reset();
    start();
    ASSERT_TRUE(waitForMessages(0x10));
    // The SUBACK arrives right behind the CONNACK, before the broker answers any SUBSCRIBE, so the
    // client must go on parsing the same message. Its own SUBSCRIBE may still be under way once it
    // is live, hence the second wait.
    m_broker.send(QByteArray::fromHex("20020000" "9003000100"));
    ASSERT_TRUE(waitForState(kLive));
    EXPECT_TRUE(waitForMessages(0x82));
}

TEST_F(MqttClientTest, EveryFailureEndsInTheReconnectStateAndANewAttempt)
{
    // The defaults describe a handshake that succeeds, so each row names only what goes wrong in
    // it.
    struct Case {
        const char *name;
        std::optional<QByteArray> connAck = QByteArray::fromHex("20020000");
        std::optional<QByteArray> subAck = QByteArray::fromHex("9003000100");
        QByteArray afterLive = {};
        bool brokerDrops = false;
    };
    // In the malformed length all four length bytes carry the continuation bit. MQTT allows no
    // fifth, so waiting for more data could never complete the packet.
    const Case cases[] = {
        {.name = "CONNACK not authorised", .connAck = QByteArray::fromHex("20020005")},
        {.name = "CONNACK of the wrong size", .connAck = QByteArray::fromHex("2003000000")},
        {.name = "SUBACK failure", .subAck = QByteArray::fromHex("9003000180")},
        {.name = "malformed length", .afterLive = QByteArray::fromHex("30ffffffff")},
        {.name = "broker drops the connection", .brokerDrops = true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBroker broker(*s_certificates);
        broker.connAck = c.connAck;
        broker.subAck = c.subAck;
        QList<State> states;
        // Uses its own broker and the default clock, with only the reconnect delay shortened.
        // Being declared after the broker, the client is destroyed first in each round.
        MQTT client(m_transport, broker.host(), broker.port(), MQTTIntervals{.reconnect = 100ms});
        client.onState = [&](FeedState state) { states.append({feedStateText(state), feedStateIsLive(state)}); };
        client.start(QStringLiteral("G6EES"));
        // The first three rows fail during the handshake and never go live, so only the other two
        // wait for it before causing the failure.
        if (!c.afterLive.isEmpty() || c.brokerDrops) {
            ASSERT_TRUE(waitUntil([&] { return client.isLive(); }));
            if (c.brokerDrops)
                broker.abortLatest();
            else
                broker.send(c.afterLive);
        }
        ASSERT_TRUE(waitUntil([&] { return !states.isEmpty() && states.last() == kReconnecting; }));
        EXPECT_FALSE(client.isLive());
        // Waits for the first packet of the second connection too, since received[0] is read next.
        ASSERT_TRUE(waitUntil(
            [&] { return broker.connections().size() == 2 && !broker.connections()[1].received.isEmpty(); }))
            << "reconnects after the delay";
        EXPECT_NE(broker.connections()[0].received[0], broker.connections()[1].received[0])
            << "a new client identifier for the new attempt";
        // A failure handled twice, for example as a bad packet and again when the socket closes,
        // would show as two equal states in a row.
        for (qsizetype i = 1; i < states.size(); ++i) {
            EXPECT_NE(states[i], states[i - 1]) << "one failure, one reconnect";
        }
        EXPECT_EQ(states[states.indexOf(kReconnecting) + 1], kConnecting);
        // A dropped connection leaves no way to send a close frame, so that row has no close code
        // to check.
        if (!c.brokerDrops) {
            EXPECT_TRUE(waitUntil([&] { return broker.connections()[0].closeCode.has_value(); }));
            EXPECT_EQ(broker.connections()[0].closeCode, 1001) << "the client goes away";
        }
    }
}

TEST_F(MqttClientTest, WatchdogEndsAnAttemptWithoutSubAck)
{
    m_broker.connAck.reset(); // accepts the connection, never answers CONNECT
    start();
    ASSERT_TRUE(waitForMessages(0x10));
    // The clock stands exactly at the limit while several watchdog ticks look at it; one more
    // millisecond must then end the attempt.
    m_clock.advance(20s);
    tick();
    EXPECT_EQ(m_states, QList<State>{kConnecting}) << "exactly 20 s is not yet too long";
    m_clock.advance(1ms);
    EXPECT_TRUE(waitForState(kReconnecting));
}

TEST_F(MqttClientTest, WatchdogEndsASilentConnection)
{
    // The client pings on every tick, and each answer would count as a message and keep the
    // connection fresh.
    m_broker.pingResp.reset();
    start();
    ASSERT_TRUE(waitForState(kLive));
    m_clock.advance(60s);
    m_broker.send(QByteArray::fromHex("d000")); // any message refreshes the connection
    // Lets the message arrive while the clock still stands at 60 s. By the last check 125 s have
    // passed since the client went live, so only this refresh keeps it there.
    tick();
    m_clock.advance(65s);
    tick();
    EXPECT_EQ(m_states.last(), kLive) << "65 s after the last message is not yet too long";
    EXPECT_GE(m_broker.receivedOfType(0xc0), 1);
    m_clock.advance(1ms);
    EXPECT_TRUE(waitForState(kReconnecting));
}

TEST_F(MqttClientTest, NothingOfAStoppedConnectionActsAfterwards)
{
    start();
    ASSERT_TRUE(waitForState(kLive));
    m_client->stop();
    EXPECT_FALSE(m_client->isLive());
    // Sent after stop, while the closing handshake may still be going on; its payload must not
    // reach m_spots.
    m_broker.send(publish("{}"));
    ASSERT_TRUE(waitUntil([&] { return m_broker.connections()[0].closeCode.has_value(); }));
    EXPECT_EQ(m_broker.connections()[0].closeCode, 1000);
    // Two minutes exceed both the 20 s and the 65 s limit, so a watchdog still running would
    // report a failure.
    m_clock.advance(2min);
    tick();
    EXPECT_EQ(m_states, (QList<State>{kConnecting, kLive})) << "stop reports nothing";
    EXPECT_TRUE(m_spots.isEmpty());

    // A failure schedules a reconnect; stopping before it fires cancels it.
    m_client->start(QStringLiteral("G6EES"));
    ASSERT_TRUE(waitForState(kLive));
    m_broker.abortLatest();
    ASSERT_TRUE(waitForState(kReconnecting));
    m_client->stop();
    // Three times the reconnect delay of 100 ms: an uncancelled timer would have opened a third
    // connection by now.
    runEventLoop(300ms);
    EXPECT_EQ(m_broker.connections().size(), 2);
    EXPECT_EQ(m_states.last(), kReconnecting);
}

TEST_F(MqttClientTest, RefusesABrokerThePlatformDoesNotTrust)
{
    // Built without the test authority, so the broker's certificate has no trusted issuer and the
    // TLS handshake fails.
    WebTransport platformTrustOnly;
    start(platformTrustOnly);
    ASSERT_TRUE(waitForState(kReconnecting));
    for (const ScriptedBroker::Connection &connection : m_broker.connections()) {
        EXPECT_TRUE(connection.received.isEmpty()) << "no MQTT byte reaches an untrusted peer";
    }
}

TEST(MqttEndpoint, IsTheFixedSecureWebSocketPathOnTheConfiguredHost)
{
    EXPECT_EQ(MQTT::endpoint(MQTT::defaultHost(), MQTT::kPort), QUrl("wss://mqtt.pskreporter.info:1886/mqtt"));
    EXPECT_EQ(MQTT::endpoint("127.0.0.1", 8886), QUrl("wss://127.0.0.1:8886/mqtt"));
    // Pasted into a URL, "a/b" would spill into the path and "host:1" would bring its own port.
    // The endpoint comes back invalid instead of pointing elsewhere.
    for (const char *host : {"", "mqtt pskreporter", "a/b", "host:1"}) {
        SCOPED_TRACE(host);
        EXPECT_FALSE(MQTT::endpoint(host, MQTT::kPort).isValid());
    }
}
