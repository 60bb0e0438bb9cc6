// The core against a real mosquitto broker over TLS: reception reports make matches, and a
// dropped feed takes them away again.

#include "AppHarness.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/MosquittoBroker.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"

#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Each test gets its own broker and harness, and SetUp succeeds only once the feed is live, so a
// test can publish at once. The certificates are shared by the suite.
class AppFeedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_certificates = new TestCertificates; }
    static void TearDownTestSuite() { delete s_certificates; }

    void SetUp() override
    {
        // The broker comes first because its host and WebSocket port are copied into the
        // environment that the harness is built from.
        ASSERT_TRUE(m_broker.start()) << m_broker.error().toStdString();
        AppEnvironment environment;
        environment.feedHost = m_broker.host();
        environment.feedPort = m_broker.webSocketPort();
        environment.extraAuthorities = {s_certificates->caFile()};
        // A short pause between attempts lets the feed return well within the 20 s waits after a
        // broker restart.
        environment.feedIntervals.reconnect = 300ms;
        h = std::make_unique<AppHarness>(environment);
        ASSERT_TRUE(h->app().environmentProblem().isEmpty());
        ASSERT_TRUE(h->startAs("DL1ABC"));
        ASSERT_TRUE(waitUntil([&] { return h->app().feed().live(); }, 20s)) << m_broker.log().toStdString();
        EXPECT_EQ(UIStrings::text(feedStateText(h->app().feed().state())), u"PSK Reporter: connected live");
    }

    void send(const QByteArray &datagram)
    {
        // The spy is connected before the datagram leaves, so the signal cannot be missed; waiting
        // for the pending refresh too lets the caller check the table at once.
        QSignalSpy read(&h->app().reception(), &Reception::datagramRead);
        ASSERT_TRUE(m_wsjtx.sendTo(datagram, "127.0.0.1", h->port()));
        ASSERT_TRUE(waitUntil([&] { return read.count() > 0 && !h->app().table().refreshPending(); }));
    }

    // A reception report as PSK Reporter publishes it: sender call DL1ABC heard by receiver.
    void publishSpot(const QString &sender, const QString &receiver, const QString &band = "20m")
    {
        // The frequency stays at 14.075 MHz whatever the band argument: a 40m report differs from
        // a 20m one only in "b" and in the topic.
        const QJsonObject payload{{"sq", 71648822779.0},
                                  {"f", 14075123},
                                  {"md", "FT8"},
                                  {"rp", -9},
                                  {"t", secondsSinceEpoch(h->clock().now())},
                                  {"t_tx", secondsSinceEpoch(h->clock().now())},
                                  {"sc", sender},
                                  {"sl", "JO62QM"},
                                  {"rc", receiver},
                                  {"rl", "FN42AB"},
                                  {"sa", 230},
                                  {"ra", 291},
                                  {"b", band}};
        const QString topic = QStringLiteral("pskr/filter/v2/%1/FT8/%2/%3/JO62/FN42/230/291").arg(band, sender, receiver);
        ASSERT_TRUE(m_broker.publish(topic, QJsonDocument(payload).toJson(QJsonDocument::Compact)))
            << m_broker.error().toStdString();
    }

    static TestCertificates *s_certificates;
    MosquittoBroker m_broker{*s_certificates};
    // Built in SetUp, since it needs the running broker's port; declared after the broker, so it
    // is destroyed before the broker it is connected to.
    std::unique_ptr<AppHarness> h;
    LoopbackSocket m_wsjtx;
};

TestCertificates *AppFeedTest::s_certificates = nullptr;

} // namespace

TEST_F(AppFeedTest, AStationDecodedAndReportingUsIsAMatchUntilTheFeedDrops)
{
    send(statusDatagram(14074000, "FT8"));
    send(h->decode("CQ K1ABC FN42"));
    EXPECT_TRUE(h->app().table().keys().isEmpty()) << "decoded, but nobody reported hearing us yet";

    publishSpot("K9OTH", "K1ABC"); // another operator's report: the broker never sends it to us
    publishSpot("DL1ABC", "K1ABC");
    ASSERT_TRUE(waitUntil([&] { return !h->app().table().keys().isEmpty(); }, 20s));
    // The foreign report was published first, so had the broker passed it on, it would be expected
    // here before ours and the count would be 2.
    EXPECT_EQ(h->app().feed().counters().received, 1);
    EXPECT_EQ(h->app().table().keys().first(), (Key{"K1ABC", "20m", "FT8"}));
    EXPECT_EQ(h->app().table().countLine().en, u"1 match");
    // The report carries the harness clock's time and this test never moves that clock, hence an
    // age of 0 s.
    EXPECT_EQ(MatchRowTexts::them(h->app().table().rows().first()), u"-9 dB · 0 s ago");

    m_broker.kill();
    ASSERT_TRUE(waitUntil([&] { return !h->app().feed().live(); }, 20s));
    EXPECT_TRUE(h->app().table().store().remote().isEmpty());
    EXPECT_TRUE(h->app().table().keys().isEmpty()) << "the match needed the report";

    ASSERT_TRUE(m_broker.start());
    ASSERT_TRUE(waitUntil([&] { return h->app().feed().live(); }, 20s)) << "live again after the broker returns";
    // No new decode is sent: the drop emptied the reports but left K1ABC filed locally, so this
    // report alone restores the match.
    publishSpot("DL1ABC", "K1ABC");
    EXPECT_TRUE(waitUntil([&] { return !h->app().table().keys().isEmpty(); }, 20s));
}

TEST_F(AppFeedTest, ReportsOnOtherBandsMakeNoMatch)
{
    send(statusDatagram(14074000, "FT8"));
    send(h->decode("CQ K1ABC FN42"));
    publishSpot("DL1ABC", "K1ABC", "40m");
    // An empty table proves nothing until the report has been processed, so the test waits for the
    // counter; the 40m report is accepted yet finds no decode on 40m.
    ASSERT_TRUE(waitUntil([&] { return h->app().feed().counters().accepted == 1; }, 20s));
    EXPECT_TRUE(h->app().table().keys().isEmpty());
    EXPECT_EQ(h->app().feed().diagnostics().en, u"MQTT: 1 received · 1 accepted · last message: 0 s");
}
