// Datagrams from simulated WSJT-X instances through the real UDP input into the core.

#include "AppHarness.h"
#include "PrivateNetwork.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/LoopbackSocket.h"
#include "support/Printers.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

const Key kK1ABC20{"K1ABC", "20m", "FT8"};

// Each test gets a running app on a free port. The spy is bound to the harness's reception, so h
// must stay declared before m_read.
class AppPipelineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(h.startAs("DL1ABC")); }

    // Sends from a simulated instance and waits until the pipeline is through with it.
    void send(LoopbackSocket &from, const QByteArray &datagram)
    {
        // The spy counts for the whole test, so the count before sending is needed to recognise
        // this datagram. The signal also comes for bytes that are no WSJT-X message, so unreadable
        // input can be sent here too.
        const qsizetype before = m_read.count();
        ASSERT_TRUE(from.sendTo(datagram, "127.0.0.1", h.port()));
        ASSERT_TRUE(waitUntil([&] { return m_read.count() > before && !h.app().table().refreshPending(); }))
            << "datagram not read";
    }

    bool hasLocal(const Key &key) { return h.app().table().store().local().contains(key); }

    AppHarness h;
    QSignalSpy m_read{&h.app().reception(), &Reception::datagramRead};
    LoopbackSocket wsjtx;
};

} // namespace

TEST_F(AppPipelineTest, FilesEachDecodeUnderTheBandOfItsOwnInstance)
{
    LoopbackSocket second;
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(second, statusDatagram(7074000, "FT8", "WSJT-X - IC7300"));
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    send(second, h.decode("CQ W1XYZ FN31", -12, 0, "WSJT-X - IC7300"));
    EXPECT_TRUE(hasLocal(kK1ABC20));
    EXPECT_TRUE(hasLocal(Key{"W1XYZ", "40m", "FT8"}));
    EXPECT_EQ(h.app().table().store().local().size(), 2);
    EXPECT_EQ(h.app().reception().status().en, u"Reception: 2 decodes · latest 40m FT8");
    ASSERT_TRUE(h.app().table().routes().contains(kK1ABC20));
    EXPECT_EQ(h.app().table().routes()[kK1ABC20].peer.port, wsjtx.port());
    // The session joins sender address, port and instance id, so two programs with the same id
    // stay apart.
    EXPECT_EQ(h.app().table().routes()[kK1ABC20].session, QStringLiteral("127.0.0.1:%1|WSJT-X").arg(wsjtx.port()));
}

TEST_F(AppPipelineTest, AnswersHeartbeatsFromTheListeningSocket)
{
    const QByteArray heartbeat = heartbeatDatagram("WSJT-X", 2, 3);
    send(wsjtx, heartbeat);
    const auto answer = wsjtx.receive(5s);
    ASSERT_TRUE(answer);
    // The expected bytes come from ReplyWire itself, so this checks that the answer comes back,
    // not how it is encoded.
    EXPECT_EQ(answer->bytes, *ReplyWire::heartbeat(heartbeat));
    EXPECT_EQ(answer->port, h.port());
    EXPECT_EQ(h.app().reception().status().en, QStringLiteral("Waiting for UDP data at 127.0.0.1:%1").arg(h.port()))
        << "a Heartbeat changes no status line";
}

TEST_F(AppPipelineTest, NeedsABandBeforeFilingDecodes)
{
    // No Status has come, so the instance has no band; the decode is counted but not filed, which
    // is why the line below speaks of 2 decodes after the second.
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    EXPECT_FALSE(hasLocal(kK1ABC20));
    EXPECT_EQ(h.app().reception().status().en, u"Decodes received without frequency data: please select the current band.");

    h.app().reception().setFallbackBand(QStringLiteral("20m"));
    EXPECT_EQ(h.preferences().text("fallback"), u"20m");
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    EXPECT_TRUE(hasLocal(kK1ABC20));
    EXPECT_EQ(h.app().reception().status().en, u"Reception: 2 decodes · latest 20m FT8 · manual band");

    h.app().reception().setFallbackBand(std::nullopt);
    EXPECT_TRUE(h.app().table().store().local().isEmpty()) << "a new band choice empties the table";
    // The harness switches the interface to English, yet this text stays German: it is the stored
    // value for automatic, not a display text.
    EXPECT_EQ(h.preferences().text("fallback"), u"Band automatisch");
}

TEST_F(AppPipelineTest, ABandChangeOfAnInstanceForgetsItsStations)
{
    // Both sockets send with the same default id, so only their ports tell the instances apart.
    LoopbackSocket other;
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(other, statusDatagram(14074000, "FT8"));
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    send(other, h.decode("CQ W1XYZ FN31"));

    send(wsjtx, statusDatagram(14074000, "FT8")); // band and mode repeated
    EXPECT_TRUE(hasLocal(kK1ABC20));
    send(wsjtx, statusDatagram(7074000, "FT8"));
    EXPECT_FALSE(hasLocal(kK1ABC20));
    EXPECT_TRUE(hasLocal(Key{"W1XYZ", "20m", "FT8"})) << "only the instance that changed is cleared";

    send(other, statusDatagram(14074000, "FT4"));
    EXPECT_FALSE(hasLocal(Key{"W1XYZ", "20m", "FT8"})) << "a mode change clears too";
}

TEST_F(AppPipelineTest, AStatusWithoutDialFrequencyLeavesTheInstanceOnItsBand)
{
    struct Status {
        quint64 dialFrequency;
        const char *mode;
    };
    // A dial frequency of 0 means no news about the band, while the mode is still compared. After
    // 20m FT8, a Status with 0 and FT4 clears K1ABC for the mode change, but W1XYZ is then filed
    // on 20m. 432.174 MHz is a real frequency without a band, so the band is lost and W1XYZ is not
    // filed.
    struct Case {
        const char *name;
        QList<Status> before; // Status messages before K1ABC is decoded
        QList<Status> after;  // and after
        bool k1abcStays;      // still filed and routed at the end
        std::optional<QString> nextDecodeBand; // where the instance's next decode is filed
    };
    const Status on20m{14074000, "FT8"};
    const Case cases[] = {
        {"20m, dial 0, 20m again", {on20m}, {{0, "FT8"}, on20m}, true, "20m"},
        {"20m, then dial 0", {on20m}, {{0, "FT8"}}, true, "20m"},
        {"20m, then dial 0 in another mode", {on20m}, {{0, "FT4"}}, false, "20m"},
        {"20m, then 7.074 MHz", {on20m}, {{7074000, "FT8"}}, false, "40m"},
        {"20m, then 432.174 MHz outside the band plan", {on20m}, {{432174000, "FT8"}}, false, std::nullopt},
        {"dial 0 in the first Status", {{0, "FT8"}}, {}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same socket, and so the same session, serves every case; the restart drops the band
        // and stations left by the one before.
        ASSERT_TRUE(h.startAs("DL1ABC", h.port())); // every sequence on a fresh run
        for (const Status &status : c.before)
            send(wsjtx, statusDatagram(status.dialFrequency, status.mode));
        send(wsjtx, h.decode("CQ K1ABC FN42"));
        for (const Status &status : c.after)
            send(wsjtx, statusDatagram(status.dialFrequency, status.mode));
        EXPECT_EQ(hasLocal(kK1ABC20), c.k1abcStays);
        EXPECT_EQ(h.app().table().routes().contains(kK1ABC20), c.k1abcStays);

        send(wsjtx, h.decode("CQ W1XYZ FN31"));
        if (c.nextDecodeBand) {
            // The mode expected is FT8 even after the Status with FT4, so it does not follow the
            // Status.
            EXPECT_TRUE(hasLocal(Key{"W1XYZ", *c.nextDecodeBand, "FT8"}));
        } else {
            EXPECT_EQ(h.app().table().store().local().size(), 0);
            EXPECT_EQ(h.app().reception().status().en,
                      u"Decodes received without frequency data: please select the current band.");
        }
    }
}

// JTDX, asked to call a station, sends a burst of Status messages in which the dial frequency
// drops to 0 for one message. The listed station, its locator and its route stay throughout.
TEST_F(AppPipelineTest, JtdxsTransientZeroDialAfterAReplyKeepsTheRow)
{
    const QList<Fixture> exchange = loadFixtureSequence("jtdx-2.2.159/reply_then_status_dial0.hex");
    ASSERT_EQ(exchange.size(), 11);
    const Fixture &capturedReply = exchange.first();
    ASSERT_FALSE(capturedReply.fromPeer);
    // The default of -1 keeps an entry without a dial frequency from being counted as one with 0.
    ASSERT_EQ(std::count_if(exchange.cbegin(), exchange.cend(),
                            [](const Fixture &f) { return f.fields.value("dial_frequency_hz").toInteger(-1) == 0; }),
              1);

    // The reception moment: 14 s after the decode's period began at 03:57:30 UTC.
    const qint64 day = 86'400'000;
    // Integer division cuts the time of day off and keeps the date. 14,264,000 ms is 03:57:44, and
    // the decode below bears 14,250,000, or 03:57:30, so it is 14 s old and within the 45 s that
    // still count as fresh.
    h.clock().set(timestampFromMillis(millisSinceEpoch(h.clock().now()) / day * day + 14'264'000));
    QTemporaryDir logFolder;
    h.app().reception().setReceiveLog(true, logFolder.path());
    h.app().setOwnLocatorText("EN37");
    h.app().changeOwnLocator();
    h.app().table().setReplyEnabled(true);

    LoopbackSocket jtdx;
    send(jtdx, loadFixture("jtdx-2.2.159/status_jtdx_short.hex").datagram); // 14074000 Hz, FT8
    // Time, SNR, offsets and text have to equal those in the captured Reply, because the two are
    // compared byte for byte. That includes the negative zero, whose sign bit differs from 0.0.
    send(jtdx, decodeDatagram({.timeMillis = 14'250'000, .snr = -8, .deltaTime = -0.0, .deltaFrequency = 1000,
                               .message = QStringLiteral("CQ K1ABC FN42")},
                              QStringLiteral("JTDX")));
    const double now = secondsSinceEpoch(h.clock().now());
    // The harness has no broker, so the report is handed to the feed directly. It is needed
    // because a CQ is not addressed to the operator and makes no row by itself.
    h.app().feed().readSpot(QJsonDocument(QJsonObject{{"sc", "DL1ABC"}, {"rc", "K1ABC"}, {"b", "20m"}, {"md", "FT8"},
                                               {"t_tx", now - 10}, {"rp", -11}})
                         .toJson(QJsonDocument::Compact));
    ASSERT_TRUE(waitUntil([&] { return !h.app().table().refreshPending(); }));

    // An ASSERT inside the lambda leaves only the lambda, so the loop below goes on with the next
    // Status after a failure.
    const auto expectRowKept = [&] {
        ASSERT_EQ(h.app().table().keys().size(), 1) << "the row is listed";
        EXPECT_TRUE(h.app().table().keys().first() == kK1ABC20);
        const MatchRow &row = h.app().table().rows().first();
        ASSERT_TRUE(row.locator);
        EXPECT_EQ(row.locator->code(), u"FN42") << "the locator came only with the CQ";
        EXPECT_TRUE(row.distanceKm);
        EXPECT_TRUE(h.app().table().routes().contains(kK1ABC20));
    };
    expectRowKept();

    h.app().table().callStation(kK1ABC20);
    const auto reply = jtdx.receive(5s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.toHex(), capturedReply.datagram.toHex()) << "the Reply JTDX acted on";

    // The first entry is the Reply that went to JTDX; the ten Status messages after it are
    // replayed one by one, so the row is also checked right after the one with dial 0, not just at
    // the end.
    for (const Fixture &status : exchange.sliced(1)) {
        SCOPED_TRACE(status.name.toStdString());
        ASSERT_TRUE(status.fromPeer);
        send(jtdx, status.datagram);
        expectRowKept();
    }
    h.app().table().callStation(kK1ABC20);
    const auto again = jtdx.receive(5s);
    ASSERT_TRUE(again) << "the station can still be called";
    EXPECT_EQ(again->bytes, capturedReply.datagram);

    // The receive log still has every Status as it came, the one without a frequency too.
    h.app().reception().flushReceiveLog();
    QString log;
    for (const QString &name : QDir(logFolder.path()).entryList({"*.txt"})) {
        QFile file(logFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        log += QString::fromUtf8(file.readAll());
    }
    // Ten is the Status sent before the decode plus nine of the ten replayed ones; the tenth has
    // dial 0 and is counted on the next line.
    EXPECT_EQ(log.count(u"\tWSJT-X type=1 client=JTDX STATUS frequency=14074000 Hz mode=FT8\t"), 10);
    EXPECT_EQ(log.count(u"\tWSJT-X type=1 client=JTDX STATUS frequency=0 Hz mode=FT8\t"), 1);
}

TEST_F(AppPipelineTest, TheReceiveLogStartsANewFileAtMidnightUtc)
{
    QTemporaryDir logFolder;
    h.app().reception().setReceiveLog(true, logFolder.path());
    // Half a second before midnight UTC on 2026-12-16.
    h.clock().set(timestampFromMillis(1797465600000 - 500));
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    // Moves from 23:59:59.500 to 00:00:00.500, so the next record belongs to the new day; the file
    // is chosen by the harness clock at reception.
    h.clock().advance(1s);
    send(wsjtx, h.decode("CQ W1XYZ FN31"));
    h.app().reception().flushReceiveLog();

    EXPECT_EQ(QDir(logFolder.path()).entryList({"*"}, QDir::Files),
              (QStringList{"Quorvel-UDP-2026-12-16.txt", "Quorvel-UDP-2026-12-17.txt"}));
    const auto records = [&](const QString &name) {
        QFile file(logFolder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        lines.removeIf([](const QString &line) { return line.startsWith(u'#'); });
        return lines;
    };
    const QStringList before = records("Quorvel-UDP-2026-12-16.txt");
    ASSERT_EQ(before.size(), 2);
    EXPECT_TRUE(before[0].startsWith(u"2026-12-16 23:59:59.500 UTC\t127.0.0.1:")) << before[0].toStdString();
    EXPECT_TRUE(before[1].contains(u"CQ K1ABC FN42")) << before[1].toStdString();
    const QStringList after = records("Quorvel-UDP-2026-12-17.txt");
    ASSERT_EQ(after.size(), 1);
    EXPECT_TRUE(after[0].startsWith(u"2026-12-17 00:00:00.500 UTC\t")) << after[0].toStdString();
    EXPECT_TRUE(after[0].contains(u"CQ W1XYZ FN31")) << after[0].toStdString();
}

TEST_F(AppPipelineTest, AManualBandIgnoresFrequencyChanges)
{
    h.app().reception().setFallbackBand(QStringLiteral("20m"));
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(wsjtx, h.decode("CQ K1ABC FN42"));
    // Under automatic band choice this Status would clear K1ABC, as the band change test shows; a
    // manual band overrides the reported frequency.
    send(wsjtx, statusDatagram(7074000, "FT8"));
    EXPECT_TRUE(hasLocal(kK1ABC20));
}

TEST_F(AppPipelineTest, AClearForgetsTheInstanceUnlessOnlyItsRxWindowWasCleared)
{
    struct Case {
        const char *name;
        QByteArray clear;
        bool forgets;
    };
    // Only window byte 1 spares the stations. A Clear without the byte is treated like 0 and 2, so
    // a shorter message still clears.
    const Case cases[] = {
        {"window byte 1", DatagramBuilder(3).u8(1), false},
        {"window byte 0", DatagramBuilder(3).u8(0), true},
        {"window byte 2", DatagramBuilder(3).u8(2), true},
        {"no window byte", DatagramBuilder(3), true},
    };
    send(wsjtx, statusDatagram(14074000, "FT8"));
    // The one Status before the loop is enough: a Clear removes stations but leaves the instance
    // its band, otherwise the decode after a clearing case could not be filed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send(wsjtx, h.decode("CQ K1ABC FN42"));
        h.clock().advance(1s); // every decode is newer than the one before
        ASSERT_TRUE(hasLocal(kK1ABC20));
        send(wsjtx, c.clear);
        EXPECT_EQ(hasLocal(kK1ABC20), !c.forgets);
    }
}

TEST_F(AppPipelineTest, CountsButDoesNotFileStaleOwnOrUnreadableDecodes)
{
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(wsjtx, h.decode("CQ DL1ABC JO62")); // our own CQ
    EXPECT_TRUE(h.app().table().store().local().isEmpty());
    EXPECT_EQ(h.app().reception().status().en, u"Reception: 1 decode · latest 20m FT8");

    // The limit is 45 s inclusive: 46 is refused here and 45 accepted below, from the same station
    // with the same text.
    send(wsjtx, h.decode("CQ K1ABC FN42", -10, 46));
    EXPECT_FALSE(hasLocal(kK1ABC20));
    EXPECT_EQ(h.app().reception().totalDecodes(), 2);
    EXPECT_EQ(h.app().reception().status().en, u"Reception: 1 decode · latest 20m FT8") << "a stale decode changes no line";

    send(wsjtx, h.decode("CQ K1ABC FN42", -10, 45));
    EXPECT_TRUE(hasLocal(kK1ABC20)) << "45 seconds old is still fresh";

    // One byte short, the last field cannot be read and the whole message is refused.
    send(wsjtx, statusDatagram(14074000, "FT8").chopped(1));
    EXPECT_EQ(h.app().reception().status().en, u"UDP received, but not a readable WSJT-X packet.");
}

TEST_F(AppPipelineTest, MarksMessagesAddressedToTheOperator)
{
    send(wsjtx, statusDatagram(14074000, "FT8"));
    // WSJT-X puts angle brackets round a call sent as a hash; they have to be ignored when
    // comparing it with the operator's call.
    send(wsjtx, h.decode("<DL1ABC> K1ABC -12"));
    ASSERT_TRUE(hasLocal(kK1ABC20));
    EXPECT_TRUE(h.app().table().store().local()[kK1ABC20].addressedToMe);
    ASSERT_EQ(h.app().table().keys().size(), 1) << "a station calling us is listed without a reception report";
    EXPECT_EQ(MatchRowTexts::them(h.app().table().rows().first()), u"Calling you");
    EXPECT_EQ(MatchRowTexts::style(h.app().table().rows().first().style), u"red");
}

TEST_F(AppPipelineTest, RemembersLoggedQSOsFromWsjtx)
{
    struct Case {
        const char *name;
        QByteArray datagram;
        QString call;
        QString band;
        bool remembered;
    };
    const auto adif = [](const char *text) { return DatagramBuilder(12).text(QString::fromLatin1(text)).build(); };
    // No Status is sent, so the band can come only from the message itself: from the band field,
    // even in capitals, from an ADIF frequency in MHz (14.0745 gives 20m) or from the QSO Logged
    // frequency in Hz (7074000 gives 40m). Each case has its own call, so no lookup can succeed
    // through an earlier one. In the malformed text the broken tag after the end of the record
    // also costs the complete record before it.
    const Case cases[] = {
        {"ADIF band in capitals", adif("<call:5>K1ABC<band:3>20M<eor>"), "K1ABC", "20m", true},
        {"ADIF frequency only", adif("<call:5>K2ABC<freq:7>14.0745<eor>"), "K2ABC", "20m", true},
        {"ADIF frequency 0", adif("<call:5>K3ABC<freq:1>0<eor>"), "K3ABC", "20m", false},
        {"ADIF frequency 1000", adif("<call:5>K4ABC<freq:4>1000<eor>"), "K4ABC", "20m", false},
        {"malformed ADIF", adif("<call:5>K5ABC<band:3>20m<eor><call>"), "K5ABC", "20m", false},
        {"QSO Logged",
         DatagramBuilder(5).u64(2461391).u32(0).u8(1).text("K6ABC").text("FN42").u64(7074000).build(), "K6ABC", "40m", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        send(wsjtx, c.datagram);
        EXPECT_EQ(h.app().table().dailyWorked().contains(c.call, c.band), c.remembered);
    }
}

TEST_F(AppPipelineTest, ALoggedADIFGreysTheStationAndEntersTheWorkedLog)
{
    send(wsjtx, statusDatagram(14074000, "FT8"));
    send(wsjtx, h.decode("DL1ABC K1ABC RR73"));
    ASSERT_EQ(h.app().table().rows().size(), 1);
    EXPECT_EQ(h.app().table().rows().first().style, MatchRowStyle::red);

    send(wsjtx, DatagramBuilder(12).text("<call:5>K1ABC<band:3>20m<eor>"));
    // The ADIF names no mode, yet the logged QSO is found under the full key with FT8; the daily
    // list is asked by call and band only.
    EXPECT_TRUE(h.app().table().loggedQSOs().contains(kK1ABC20));
    EXPECT_TRUE(h.app().table().dailyWorked().contains(u"K1ABC", u"20m"));
    EXPECT_EQ(h.app().table().rows().first().style, MatchRowStyle::gray);
}

TEST_F(AppPipelineTest, ForwardsEveryDatagramUnchanged)
{
    LoopbackSocket gridTracker;
    // The second start replaces the run from SetUp; port 0 picks a new free port, which send reads
    // from the harness each time.
    ASSERT_TRUE(h.startAs("DL1ABC", 0, {.forwardEnabled = true, .forwardPort = QString::number(gridTracker.port())}));
    // The third entry is not a WSJT-X message at all, so forwarding must not depend on reading the
    // datagram.
    const QList<QByteArray> datagrams{statusDatagram(14074000, "FT8"), h.decode("CQ K1ABC FN42"), "not WSJT-X",
                                      heartbeatDatagram()};
    for (const QByteArray &datagram : datagrams) {
        send(wsjtx, datagram);
        const auto forwarded = gridTracker.receive(5s);
        ASSERT_TRUE(forwarded);
        EXPECT_EQ(forwarded->bytes, datagram);
    }
}

TEST_F(AppPipelineTest, ASecondStartEmptiesEverything)
{
    send(wsjtx, statusDatagram(14074000, "FT8"));
    // A message to the operator lists the station without a report, so there is a row for the
    // second start to remove.
    send(wsjtx, h.decode("DL1ABC K1ABC -12"));
    ASSERT_FALSE(h.app().table().keys().isEmpty());
    ASSERT_TRUE(h.startAs("DL1ABC", h.port()));
    EXPECT_TRUE(h.app().table().store().local().isEmpty());
    EXPECT_TRUE(h.app().table().routes().isEmpty());
    EXPECT_TRUE(h.app().table().keys().isEmpty());
    EXPECT_EQ(h.app().reception().totalDecodes(), 0);
    EXPECT_EQ(h.app().table().countLine().en, u"0 matches");

    send(wsjtx, h.decode("CQ K1ABC FN42"));
    EXPECT_FALSE(hasLocal(kK1ABC20)) << "the band of the previous run is forgotten";
}

// Multicast runs in a network namespace of the test's own (see PrivateNetwork.h).
TEST(AppPipelinePrivateNetwork, AMulticastDecodeReachesTheTableAndIsAnsweredToItsSender)
{
    // A plain TEST with its own harness, because the fixture's SetUp would start the app before
    // this check, outside the namespace too.
    if (!insidePrivateNetwork())
        return;
    AppHarness h;
    // The fixed port cannot clash with another program, since the namespace is the test's own.
    ASSERT_TRUE(h.startAs("DL1ABC", 2237,
                          {.receiveMode = 2, .multicastGroup = "224.0.0.73", .multicastInterface = "127.0.0.1"}))
        << h.app().reception().status().en.toStdString();
    h.app().table().setReplyEnabled(true);

    LoopbackSocket wsjtx;
    ASSERT_TRUE(wsjtx.setMulticastInterface("127.0.0.1")) << wsjtx.error().toStdString();
    QSignalSpy read(&h.app().reception(), &Reception::datagramRead);
    // Both go out without a wait between them; the Status has to be read first, or the decode
    // would have no band.
    for (const QByteArray &datagram : {statusDatagram(14074000, "FT8"), h.decode("DL1ABC K1ABC -12")})
        ASSERT_TRUE(wsjtx.sendTo(datagram, "224.0.0.73", 2237)) << wsjtx.error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return read.count() == 2 && !h.app().table().refreshPending(); }));
    ASSERT_EQ(h.app().table().keys(), QList<Key>{kK1ABC20}) << "listed: it calls me";

    h.app().table().callStation(kK1ABC20);
    const auto reply = wsjtx.receive(5s);
    ASSERT_TRUE(reply) << "the Reply goes back to the sender itself";
    EXPECT_EQ(reply->bytes.toHex(), h.reply("DL1ABC K1ABC -12").toHex());
    EXPECT_EQ(reply->port, 2237);
}
