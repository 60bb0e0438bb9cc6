#include "support/Printers.h"

#include "HostileWebSocketPeer.h"
#include "ScriptedBroker.h"
#include "feed/FeedState.h"
#include "feed/MQTT.h"
#include "feed/MqttCodec.h"
#include "support/EventLoop.h"
#include "support/FakeClock.h"
#include "support/TestCertificates.h"
#include "web/WebTransport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

const QString kConnecting = feedStateText(FeedState::Connecting);
const QString kLive = feedStateText(FeedState::Live);
const QString kReconnecting = feedStateText(FeedState::Reconnecting);

// The client against peers that break the rules of WebSocket and MQTT on purpose. Every peer
// runs on loopback over real TLS; the client's TLS trust holds the test's authority.
class HostilePeerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    // A client of host:port whose states and reports the test reads.
    std::unique_ptr<MQTT> client(const QString &host, quint16 port, MQTTIntervals intervals, const Clock &clock)
    {
        auto mqtt = std::make_unique<MQTT>(m_transport, host, port, intervals, clock);
        mqtt->onState = [this](FeedState state) { m_states.append(feedStateText(state)); };
        mqtt->onSpot = [this](QByteArrayView payload) { m_spots.append(payload.toByteArray()); };
        return mqtt;
    }
    bool waitForState(const QString &state, std::chrono::milliseconds timeout = 10s)
    {
        return waitUntil([&] { return !m_states.isEmpty() && m_states.last() == state; }, timeout);
    }

    static TestCertificates *s_certificates;
    WebTransport m_transport{*TlsTrust::withExtraAuthorities({s_certificates->caFile()})};
    QStringList m_states;
    QList<QByteArray> m_spots;
};

TestCertificates *HostilePeerTest::s_certificates = nullptr;

} // namespace

TEST_F(HostilePeerTest, AFrameTooLargeToHoldEndsTheConnectionAndTheClientReconnects)
{
    const QByteArray chunk(64 * 1024, 'x');
    struct Case {
        const char *name;
        QByteArray bytes;            // sent once the client is live
        bool endless = false;        // then sent again every few milliseconds
    };
    const Case cases[] = {
        {"a binary frame that announces 2 GiB", HostileWebSocketPeer::frameHeader(0x2, 1ull << 31) + chunk},
        {"a frame that announces 2^63 bytes", HostileWebSocketPeer::frameHeader(0x2, 1ull << 63)},
        {"a message that never ends",
         HostileWebSocketPeer::frame(0x2, QByteArray::fromHex("3000") + chunk, false), true},
        {"a text message that is not UTF-8", HostileWebSocketPeer::frame(0x1, QByteArray::fromHex("30c3"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_states.clear();
        HostileWebSocketPeer peer(*s_certificates);
        auto mqtt = client(peer.host(), peer.port(), {.reconnect = 100ms}, SystemClock::instance());
        mqtt->start(QStringLiteral("G6EES"));
        ASSERT_TRUE(waitForState(kLive));

        peer.sendRaw(c.bytes);
        if (c.endless)
            peer.flood(HostileWebSocketPeer::frame(0x0, chunk, false), 2ms);
        ASSERT_TRUE(waitUntil([&] { return m_states.contains(kReconnecting); }, 15s)) << "the client gives up";
        EXPECT_TRUE(waitUntil([&] { return peer.connections()[0].ended; }, 10s))
            << "and closes the connection, though the peer never answers its close frame";
        peer.stopFlood();

        ASSERT_TRUE(waitUntil([&] { return peer.connections().size() >= 2 && mqtt->isLive(); }))
            << "a new attempt after the reconnect delay goes live";
        EXPECT_EQ(m_states, (QStringList{kConnecting, kLive, kReconnecting, kConnecting, kLive}));
        EXPECT_TRUE(m_spots.isEmpty());
    }
}

TEST_F(HostilePeerTest, APublishWithALongTopicIsReadLikeAnyOther)
{
    // The topic is skipped by its length, whatever it holds: a report with the longest topic
    // MQTT can carry is delivered, one whose topic length runs past the packet is dropped. Neither
    // is a failure of the connection.
    HostileWebSocketPeer peer(*s_certificates);
    auto mqtt = client(peer.host(), peer.port(), {.reconnect = 100ms}, SystemClock::instance());
    mqtt->start(QStringLiteral("G6EES"));
    ASSERT_TRUE(waitForState(kLive));

    const QByteArray longest = QByteArray::fromHex("ffff") + QByteArray(0xffff, 't') + R"({"rc":"KB3Z"})";
    const QByteArray overlong = QByteArray::fromHex("ffff") + "pskr/filter/v2";
    peer.sendRaw(HostileWebSocketPeer::frame(0x2, mqttPacket(0x30, overlong) + mqttPacket(0x30, longest)));
    peer.sendRaw(HostileWebSocketPeer::frame(0x2, mqttPacket(0x30, mqttString(u"t") + "{}")));
    ASSERT_TRUE(waitUntil([&] { return m_spots.size() >= 2; }));
    runEventLoop(100ms);
    EXPECT_EQ(m_spots, (QList<QByteArray>{R"({"rc":"KB3Z"})", "{}"}));
    EXPECT_TRUE(mqtt->isLive());
    EXPECT_EQ(m_states.last(), kLive);
    EXPECT_EQ(peer.connections().size(), 1);
}

TEST_F(HostilePeerTest, GarbageInPlaceOfAConnAckIsAFailedConnect)
{
    struct Case {
        const char *name;
        QByteArray answer;
    };
    const Case cases[] = {
        {"an HTTP error page", "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"},
        {"packets of the reserved types", QByteArray::fromHex("0000f000")},
        {"a length that never ends", QByteArray::fromHex("20ffffffff7f")},
        {"a CONNACK cut short", QByteArray::fromHex("2002")},
        {"a packet that announces a megabyte", QByteArray::fromHex("30ffff3f") + QByteArray(100, 'x')},
        {"random bytes", QByteArray::fromHex("8b1fd2e4077a3c9951b0e6ffa2047d3d")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_states.clear();
        FakeClock clock;
        ScriptedBroker broker(*s_certificates);
        broker.connAck = c.answer;
        broker.pingResp.reset(); // its bytes would complete a packet cut short
        auto mqtt = client(broker.host(), broker.port(), {.watchdog = 30ms, .reconnect = 100ms}, clock);
        mqtt->start(QStringLiteral("G6EES"));
        ASSERT_TRUE(waitUntil([&] { return broker.receivedOfType(0x10) == 1; }));
        runEventLoop(100ms);
        EXPECT_FALSE(mqtt->isLive());
        EXPECT_EQ(broker.receivedOfType(0x82), 0) << "no subscription without a CONNACK";

        // At the latest the no-SUBACK rule ends the attempt.
        clock.advance(20s + 1ns);
        ASSERT_TRUE(waitUntil([&] { return m_states.contains(kReconnecting); }));
        EXPECT_FALSE(m_states.contains(kLive));
        const auto attempts = [&] {
            return std::count_if(broker.connections().cbegin(), broker.connections().cend(),
                                 [](const ScriptedBroker::Connection &c) { return !c.received.isEmpty(); });
        };
        EXPECT_TRUE(waitUntil([&] { return attempts() >= 2; })) << "the next attempt follows";
    }
}

// The real clock and real timers on spans scaled down from the program's 20 s and 10 s: a broker
// that accepts the connection and CONNECT but never confirms the subscription is dropped at the
// first watchdog tick after the no-SUBACK span, not at the second one a span later, and the next
// attempt follows the reconnect delay after that.
TEST_F(HostilePeerTest, ABrokerThatNeverConfirmsIsDroppedAtTheFirstTickAfterItsSpan)
{
    ScriptedBroker broker(*s_certificates);
    broker.subAck.reset();
    const MQTTIntervals intervals{.watchdog = 600ms, .silence = 60s, .noSubAck = 600ms, .reconnect = 300ms};
    auto mqtt = client(broker.host(), broker.port(), intervals, SystemClock::instance());
    // Each state with the moment it was reported, not the later moment a wait noticed it.
    QElapsedTimer elapsed;
    QList<qint64> stamps;
    mqtt->onState = [&](FeedState state) {
        const QString text = feedStateText(state);
        m_states.append(text);
        stamps.append(elapsed.elapsed());
    };
    elapsed.start();
    mqtt->start(QStringLiteral("G6EES"));
    ASSERT_TRUE(waitUntil([&] { return broker.receivedOfType(0x82) == 1; })) << "CONNACK came, SUBSCRIBE went out";

    ASSERT_TRUE(waitUntil([&] { return m_states.size() >= 3; }));
    EXPECT_EQ(m_states, (QStringList{kConnecting, kReconnecting, kConnecting}));
    const qint64 dropped = stamps[1] - stamps[0];
    EXPECT_GE(dropped, 600);
    EXPECT_LT(dropped, 1200) << "the first tick decides";
    // The reconnect delay is an ordinary (coarse) timer, which Qt may fire up to 5 % early; the
    // two stamps are whole milliseconds, which takes up to one more off their difference.
    const qint64 reconnected = stamps[2] - stamps[1];
    EXPECT_GE(reconnected, 300 * 95 / 100 - 1);
    EXPECT_LT(reconnected, 900);

    ASSERT_TRUE(waitUntil([&] { return broker.connections().size() == 2 && broker.receivedOfType(0x10) == 1; }));
    EXPECT_EQ(broker.connections()[0].received.count(QByteArray::fromHex("c000")), 0)
        << "no ping on a connection that is given up";
    ASSERT_TRUE(waitUntil([&] { return broker.connections()[0].closeCode.has_value(); }));
    EXPECT_EQ(broker.connections()[0].closeCode, 1001);
}
