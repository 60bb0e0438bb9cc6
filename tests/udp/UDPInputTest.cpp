/*
 * Drives the UDP input end to end over real sockets: a reader takes datagrams off the socket,
 * queues them, and the event loop of the main thread hands them to onData. Most tests hinge on
 * that split. Spinning without the event loop builds up a backlog, and running it again drains the
 * backlog, which makes restarts, limits, slices and destruction repeatable. Receiver records the
 * deliveries, and the backlog and drop counters show what the reader has done so far. Tests that
 * need fixed ports, other loopback addresses or multicast run in a private network.
 */
#include "PrivateNetwork.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "udp/UDPInput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// One call of onData, kept so that content, order and sender can be checked after the event loop
// has run.
struct Delivery {
    QByteArray datagram;
    UDPPeer peer;
};

// An input with its deliveries recorded, and the checks the tests share.
class Receiver {
public:
    Receiver()
    {
        // The handler captures this, so a Receiver must stay where it was built. It is set before
        // any start, so no delivery can go unrecorded.
        input.onData = [this](const QByteArray &datagram, const UDPPeer &peer) {
            EXPECT_EQ(QThread::currentThread(), input.thread()) << "delivered off the main thread";
            deliveries.append({datagram, peer});
        };
    }

    QList<QByteArray> datagrams() const
    {
        // Dropping the peers lets a test compare the whole sequence with one list, which catches
        // losses, duplicates and reordering together.
        QList<QByteArray> out;
        for (const Delivery &d : deliveries)
            out.append(d.datagram);
        return out;
    }

    // Waits until the marker has been delivered; everything sent before it has then been read.
    bool waitFor(const QByteArray &marker)
    {
        // The comparison is by content, so a marker must differ from everything delivered earlier;
        // otherwise the wait ends at once on the old one.
        return waitUntil([&] { return datagrams().contains(marker); });
    }

    UDPInput input;
    QList<Delivery> deliveries;
};

// Waits, without running the event loop (so nothing is delivered meanwhile), until the reader
// has queued the given number of datagrams for delivery.
bool readerQueued(const UDPInput &input, qint64 datagrams)
{
    const QDeadlineTimer deadline(10s);
    while (input.backlogDatagrams() < datagrams && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    // The loop ends at the given number or above, but only the exact number passes: 21 queued
    // where 20 are expected gives false, as does running out of time.
    return input.backlogDatagrams() == datagrams;
}

TEST(UDPPeer, TextsEqualityAndHash)
{
    // Host order puts the first number in the top byte: 0x7F is 127, so 0x7F000001 reads
    // 127.0.0.1.
    const UDPPeer loopback = UDPPeer::fromHostOrder(0x7F000001, 2237);
    EXPECT_EQ(loopback.host(), "127.0.0.1");
    EXPECT_EQ(loopback.identifier(), "127.0.0.1:2237");
    const unsigned char bytes[4] = {192, 168, 1, 10};
    UDPPeer lan;
    // Copying the four bytes in written order gives network byte order on any machine, so the text
    // must not depend on the processor's endianness.
    std::memcpy(&lan.address, bytes, 4); // as sockaddr_in holds it
    lan.port = 65535;
    EXPECT_EQ(lan.identifier(), "192.168.1.10:65535");

    EXPECT_EQ(UDPPeer::parse(u"127.0.0.1", 2237), loopback);
    EXPECT_NE(loopback, UDPPeer::fromHostOrder(0x7F000001, 2238));
    EXPECT_NE(loopback, UDPPeer::fromHostOrder(0x7F000002, 2237));
    // Two of the three entries are the same peer built separately, so a size of 2 needs the hash
    // to agree with equality.
    const QSet<UDPPeer> set{loopback, UDPPeer::fromHostOrder(0x7F000001, 2237), lan};
    EXPECT_EQ(set.size(), 2);

    // The short and hexadecimal forms are ones the classic inet_aton accepts, and the last text
    // writes 127 in Arabic-Indic digits. Only four plain decimal numbers from 0 to 255 may pass.
    for (const char16_t *text : {u"", u"127.1", u"0x7f.0.0.1", u"256.0.0.1", u"1.2.3.4 ", u"wsjtx", u"١٢٧.0.0.1"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(UDPPeer::parse(QStringView(text), 1));
    }
    // The length is given as 11, nine for the address and one each for the NUL and the x, because
    // a length found by searching for the NUL would hide the tail.
    EXPECT_FALSE(UDPPeer::parse(QStringView(u"127.0.0.1\0x", 11), 1)) << "an embedded NUL must not cut the text";
}

TEST(UDPInput, ReceivesOnLoopbackAndAnswersFromTheBoundPort)
{
    Receiver receiver;
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    EXPECT_TRUE(receiver.input.running());
    const quint16 port = receiver.input.boundPort();
    EXPECT_NE(port, 0) << "port 0 lets the system choose, and boundPort tells which";

    LoopbackSocket wsjtx;
    ASSERT_TRUE(wsjtx.ok()) << wsjtx.error().toStdString();
    const QByteArray heartbeat = heartbeatDatagram();
    ASSERT_TRUE(wsjtx.sendTo(heartbeat, "127.0.0.1", port));
    ASSERT_TRUE(waitUntil([&] { return !receiver.deliveries.isEmpty(); }));
    ASSERT_EQ(receiver.deliveries.size(), 1);
    EXPECT_EQ(receiver.deliveries[0].datagram, heartbeat);
    // The recorded peer is what an answer is addressed to, so it has to name the sender's own port
    // and not the port it sent to.
    const UDPPeer sender = receiver.deliveries[0].peer;
    EXPECT_EQ(sender.identifier(), QStringLiteral("127.0.0.1:%1").arg(wsjtx.port()));

    ASSERT_EQ(receiver.input.send("answer", sender), std::nullopt);
    const auto answer = wsjtx.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, "answer");
    EXPECT_EQ(answer->port, port) << "WSJT-X must see the answer come from the port it sends to";

    receiver.input.stop();
    EXPECT_FALSE(receiver.input.running());
    EXPECT_EQ(receiver.input.boundPort(), 0);
    // Unlike the forwarder, which ignores a send while it is off, a stopped input reports
    // ENOTCONN, so the caller learns that the answer did not go out.
    const auto closed = receiver.input.send("answer", sender);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->code, ENOTCONN);
    receiver.input.stop(); // stopping twice is harmless
}

TEST(UDPInput, DeliversABurstWholeAndInOrderAndSkipsEmptyDatagrams)
{
    Receiver receiver;
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    const quint16 port = receiver.input.boundPort();

    // Several receivers decoding at the end of the same period send all at once; the reader
    // is not helped along by the main thread while they arrive.
    LoopbackSocket wsjtx;
    QList<QByteArray> sent;
    for (int i = 0; i < 1000; ++i) {
        // The number in the message makes each datagram different, so a swapped pair or a missing
        // one shows in the final comparison.
        sent.append(decodeDatagram({.message = QStringLiteral("CQ K%1ABC FN42").arg(i)}));
        ASSERT_TRUE(wsjtx.sendTo(sent.last(), "127.0.0.1", port)) << wsjtx.error().toStdString();
        // The empty datagram goes out in the middle of the burst and is not added to sent.
        // Delivering it would make the lists differ, and stopping at it would lose the rest.
        if (i == 500) {
            ASSERT_TRUE(wsjtx.sendTo(QByteArray(), "127.0.0.1", port));
        }
    }
    ASSERT_TRUE(receiver.waitFor(sent.last()));
    EXPECT_EQ(receiver.datagrams(), sent);
}

TEST(UDPInput, ReceiveBufferIsAskedForBeyondTheDefault)
{
    // The system clamps the request to net.core.rmem_max; Linux then reports twice the size.
    QFile limitFile(QStringLiteral("/proc/sys/net/core/rmem_max"));
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    UDPInput input;
    ASSERT_EQ(input.start(0, UDPInput::kLocal), std::nullopt);
    // The system grants the smaller of its limit and the request, so that is the least to expect
    // whatever the machine's setting. With a limit of 212992 below the request, at least 212992 is
    // expected and Linux reports 425984.
    EXPECT_GE(input.receiveBufferBytes(), std::min(limit, UDPInput::kReceiveBufferRequest));
    input.stop();
    EXPECT_EQ(input.receiveBufferBytes(), 0);
}

TEST(UDPInput, PortHeldByAnotherProgramIsRefusedAndLeavesTheInputClosed)
{
    LoopbackSocket other;
    ASSERT_TRUE(other.ok());
    Receiver receiver;
    const auto error = receiver.input.start(other.port(), UDPInput::kLocal);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EADDRINUSE);
    // A failed start must leave the same state as a stopped input, with no port to report.
    EXPECT_FALSE(receiver.input.running());
    EXPECT_EQ(receiver.input.boundPort(), 0);

    const Bilingual text = UDPInput::openFailureText(*error);
    EXPECT_EQ(text.en, QStringLiteral("Unable to open UDP port (error %1). Is another app using it?").arg(EADDRINUSE));
    // The two languages differ on purpose here: the German text carries the system's own error
    // message, the English one only the number.
    EXPECT_EQ(text.de, QStringLiteral("UDP-Port kann nicht geöffnet werden: ") + QString::fromLocal8Bit(std::strerror(EADDRINUSE)));
}

TEST(UDPInput, PortIsFreeAgainTheMomentStopReturns)
{
    UDPInput input;
    ASSERT_EQ(input.start(0, UDPInput::kLocal), std::nullopt);
    const quint16 port = input.boundPort();
    // The input is still running, so start itself has to give up the old socket before it binds
    // the new one.
    ASSERT_EQ(input.start(port, UDPInput::kLocal), std::nullopt) << "a restart on the same port must bind at once";
    input.stop();
    // No event loop runs between stop and this bind, so the socket must be closed by the time stop
    // returns and not in some later event.
    LoopbackSocket next("127.0.0.1", port);
    EXPECT_TRUE(next.ok()) << next.error().toStdString();
}

TEST(UDPInput, NeverDeliversWhatWasReadBeforeARestartOrStop)
{
    Receiver receiver;
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    const quint16 port = receiver.input.boundPort();
    LoopbackSocket wsjtx;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(wsjtx.sendTo("old " + QByteArray::number(i), "127.0.0.1", port));
    // Without the main thread running, the reader reads them and queues them for delivery.
    ASSERT_TRUE(readerQueued(receiver.input, 20));

    // The 20 old datagrams are queued but undelivered at this point. Restarting on the same port
    // lets the sender go on unchanged, so only the restart separates old from new.
    ASSERT_EQ(receiver.input.start(port, UDPInput::kLocal), std::nullopt);
    ASSERT_TRUE(wsjtx.sendTo("new", "127.0.0.1", port));
    ASSERT_TRUE(receiver.waitFor("new"));
    // The counter may still include discarded datagrams right after a restart, so the test waits
    // for zero instead of reading it once.
    EXPECT_TRUE(waitUntil([&] { return receiver.input.backlogDatagrams() == 0; })) << "the old ones were let go";
    EXPECT_EQ(receiver.datagrams(), QList<QByteArray>{"new"});

    ASSERT_TRUE(wsjtx.sendTo("late", "127.0.0.1", port));
    ASSERT_TRUE(readerQueued(receiver.input, 1));
    receiver.input.stop();
    EXPECT_TRUE(waitUntil([&] { return receiver.input.backlogDatagrams() == 0; })) << "the late one was let go";
    // The list is the same as before the stop: the late datagram left the backlog without reaching
    // onData.
    EXPECT_EQ(receiver.datagrams(), QList<QByteArray>{"new"});
}

TEST(UDPInput, AStalledMainThreadBoundsWhatWaitsForDeliveryAndRecovers)
{
    Receiver receiver;
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    LoopbackSocket flood;
    const QByteArray large(60000, 'x');
    // This is 100 more than the byte limit can hold, so some must be dropped. If the limit were
    // 6000000 bytes, 100 would fit and 200 would be sent.
    const int count = int(UDPInput::kMaxBacklogBytes / large.size()) + 100;
    // Each sent once the reader has taken the one before, so that the reader, not the kernel,
    // meets the limit: every datagram is then either waiting or dropped.
    const auto taken = [&] { return receiver.input.backlogDatagrams() + receiver.input.droppedDatagrams(); };
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(flood.sendTo(large, "127.0.0.1", receiver.input.boundPort()));
        const QDeadlineTimer deadline(10s);
        while (taken() < i + 1 && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        ASSERT_EQ(taken(), i + 1);
    }
    const qint64 waiting = receiver.input.backlogDatagrams();
    EXPECT_GT(receiver.input.droppedDatagrams(), 0);
    EXPECT_GT(waiting, 0);
    EXPECT_LE(waiting * large.size(), UDPInput::kMaxBacklogBytes);
    // Just the datagrams that were waiting may arrive; the dropped ones are gone for good.
    ASSERT_TRUE(waitUntil([&] { return receiver.deliveries.size() == waiting; }));

    // With the backlog drained there is room again, so the next datagram must be accepted without
    // a restart.
    ASSERT_TRUE(flood.sendTo("after the flood", "127.0.0.1", receiver.input.boundPort()));
    EXPECT_TRUE(receiver.waitFor("after the flood"));
}

TEST(UDPInput, AFloodOfSmallDatagramsLeavesTheMainThreadItsOtherWork)
{
    // Each delivery costs the main thread some work, as the pipeline's does. What waits for
    // delivery is bounded in datagrams as well as bytes, so a timer (the one-second tick, the
    // feed's watchdog) still gets its turn while the flood lasts. How long it waits at most is
    // measured in bench_udp (timerGapUnderFlood).
    Receiver receiver;
    // The recording handler is kept and called from the new one, so deliveries are still counted.
    // The swap comes before start, while no reader is running.
    const auto record = receiver.input.onData;
    receiver.input.onData = [&](const QByteArray &datagram, const UDPPeer &peer) {
        record(datagram, peer);
        // Ten microseconds for each delivery slow the main thread enough for the sender to outrun
        // it and fill the backlog.
        QThread::usleep(10);
    };
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    const quint16 port = receiver.input.boundPort();
    std::atomic<bool> flooding{true};
    // The thread owns its socket and uses the port read beforehand, so it never touches the input.
    // Nothing before the join may return early, as an ASSERT would, because destroying a joinable
    // std::thread ends the program.
    std::thread sender([&] {
        LoopbackSocket flood;
        const QByteArray small(40, 'x');
        while (flooding.load())
            flood.sendTo(small, "127.0.0.1", port);
    });

    // Ticks counted only once the backlog has met its limit: the timer runs beside the flood.
    int ticksDuringTheFlood = 0;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (receiver.input.droppedDatagrams() > 0)
            ++ticksDuringTheFlood;
    });
    tick.start();
    // Both conditions are needed: three ticks after the first drop show that the timer gets its
    // turn, and more deliveries than the backlog can hold at once show that the queue is being
    // drained and refilled meanwhile.
    const bool ticked = waitUntil([&] { return ticksDuringTheFlood >= 3 && receiver.deliveries.size() > UDPInput::kMaxBacklogDatagrams; }, 20s);
    // The flag has to be cleared before the join, since the sender loops until it sees it.
    flooding = false;
    sender.join();
    tick.stop();

    EXPECT_TRUE(ticked) << ticksDuringTheFlood << " ticks, " << receiver.deliveries.size() << " datagrams delivered";
    EXPECT_GT(receiver.input.droppedDatagrams(), 0) << "the flood outran the main thread";
}

TEST(UDPInput, ATimerDueDuringABacklogRunsBeforeTheBacklogIsThrough)
{
    // The whole burst is read while the main thread is away, so it waits for delivery at once,
    // as a backlog does under a flood.
    Receiver receiver;
    ASSERT_EQ(receiver.input.start(0, UDPInput::kLocal), std::nullopt);
    const quint16 port = receiver.input.boundPort();
    LoopbackSocket wsjtx;
    constexpr int kCount = 4000;
    QList<QByteArray> sent;
    for (int i = 0; i < kCount; ++i) {
        sent.append("decode " + QByteArray::number(i));
        ASSERT_TRUE(wsjtx.sendTo(sent.last(), "127.0.0.1", port));
        // At i = 99 this waits for 100 queued, and at i = 3999 for all 4000, so the last batch is
        // confirmed too. The backlog limits must leave room for kCount datagrams, or some are
        // dropped and the wait fails.
        if (i % 100 == 99) { // paced, so that the receive buffer never overflows
            ASSERT_TRUE(readerQueued(receiver.input, i + 1));
        }
    }

    QTimer tick;
    tick.setSingleShot(true);
    // Minus one means the timer has not fired; zero is a good result, as it means the timer ran
    // before the first delivery.
    qsizetype deliveredAtTick = -1;
    QObject::connect(&tick, &QTimer::timeout, [&] { deliveredAtTick = receiver.deliveries.size(); });
    tick.start(1ms);
    while (tick.remainingTime() > 0) // the timer is due before the event loop sees the backlog
        QThread::yieldCurrentThread();
    ASSERT_TRUE(waitUntil([&] { return receiver.deliveries.size() == kCount; }));
    EXPECT_GE(deliveredAtTick, 0) << "the timer never ran";
    // A due timer may wait behind one slice at most, so delivery has to return to the event loop
    // between slices.
    EXPECT_LE(deliveredAtTick, UDPInput::kSliceDatagrams) << "the timer waited behind more than one slice";
    EXPECT_EQ(receiver.datagrams(), sent) << "whole and in order across the slices";
    EXPECT_EQ(receiver.input.backlogDatagrams(), 0);
}

TEST(UDPInput, DestroyedWithDatagramsQueuedForDelivery)
{
    auto input = std::make_unique<UDPInput>();
    int delivered = 0;
    input->onData = [&](const QByteArray &, const UDPPeer &) { ++delivered; };
    ASSERT_EQ(input->start(0, UDPInput::kLocal), std::nullopt);
    LoopbackSocket wsjtx;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(wsjtx.sendTo("queued", "127.0.0.1", input->boundPort()));
    ASSERT_TRUE(readerQueued(*input, 50));
    // The input goes away while 50 datagrams wait. Any delivery event left behind would call into
    // a destroyed object.
    input.reset();
    // Running the loop afterwards gives such a leftover event the chance to show itself; without
    // it the count would be zero in any case.
    runEventLoop(100ms);
    EXPECT_EQ(delivered, 0);
}

// All interfaces and multicast: run in a network namespace of the test's own.

TEST(UDPInputPrivateNetwork, LocalModeHearsOnly127001WhileUnicastHearsEveryAddress)
{
    if (!insidePrivateNetwork())
        return;
    Receiver local;
    Receiver unicast;
    ASSERT_EQ(local.input.start(2238, UDPInput::kLocal), std::nullopt);
    ASSERT_EQ(unicast.input.start(2239, UDPInput::kUnicast), std::nullopt);
    LoopbackSocket wsjtx;
    // The datagram that must not be heard goes first. Once the second one has been delivered, the
    // first would have been too if the local mode listened on that address.
    ASSERT_TRUE(wsjtx.sendTo("to 127.0.0.2", "127.0.0.2", 2238));
    ASSERT_TRUE(wsjtx.sendTo("to 127.0.0.1", "127.0.0.1", 2238));
    ASSERT_TRUE(wsjtx.sendTo("to 127.0.0.2", "127.0.0.2", 2239));
    ASSERT_TRUE(local.waitFor("to 127.0.0.1"));
    ASSERT_TRUE(unicast.waitFor("to 127.0.0.2"));
    EXPECT_EQ(local.datagrams(), QList<QByteArray>{"to 127.0.0.1"});

    const int anyOtherMode = 7;
    ASSERT_EQ(unicast.input.start(2239, anyOtherMode), std::nullopt);
    ASSERT_TRUE(wsjtx.sendTo("again", "127.0.0.2", 2239));
    EXPECT_TRUE(unicast.waitFor("again")) << "an unknown mode listens like unicast";
}

TEST(UDPInputPrivateNetwork, TwoMulticastListenersOnOnePortBothHearTheGroup)
{
    if (!insidePrivateNetwork())
        return;
    Receiver first;
    Receiver second;
    ASSERT_EQ(first.input.start(2237, UDPInput::kMulticast, "224.0.0.73", "127.0.0.1"), std::nullopt);
    ASSERT_EQ(second.input.start(2237, UDPInput::kMulticast, "224.0.0.73", "127.0.0.1"), std::nullopt)
        << "multicast listeners share the port";
    EXPECT_EQ(second.input.boundPort(), 2237);

    LoopbackSocket wsjtx;
    ASSERT_TRUE(wsjtx.setMulticastInterface("127.0.0.1")) << wsjtx.error().toStdString();
    const QByteArray decode = decodeDatagram({});
    ASSERT_TRUE(wsjtx.sendTo(decode, "224.0.0.73", 2237)) << wsjtx.error().toStdString();
    ASSERT_TRUE(first.waitFor(decode));
    ASSERT_TRUE(second.waitFor(decode));

    // Answers go back to the sender from the shared port.
    ASSERT_EQ(first.input.send("answer", first.deliveries[0].peer), std::nullopt);
    const auto answer = wsjtx.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->port, 2237);
}

TEST(UDPInputPrivateNetwork, MulticastWithABadGroupOrInterfaceIsInvalidAndLeavesNothingOpen)
{
    if (!insidePrivateNetwork())
        return;
    struct Case {
        const char *name;
        QString group;
        // The default lets the system choose the interface, so in the cases that leave it out the
        // group is the only thing wrong.
        QString interface = QStringLiteral("0.0.0.0");
    };
    const Case cases[] = {
        {.name = "unicast group", .group = "192.168.1.10"},
        {.name = "group just below the multicast range", .group = "223.255.255.255"},
        {.name = "group just above the multicast range", .group = "240.0.0.1"},
        {.name = "group that is no address", .group = "wsjtx"},
        {.name = "group in short form", .group = "224.73"},
        {.name = "empty group", .group = ""},
        {.name = "interface that is a name", .group = "224.0.0.73", .interface = "lo"},
        {.name = "interface with a blank", .group = "224.0.0.73", .interface = " 127.0.0.1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UDPInput input;
        const auto error = input.start(2237, UDPInput::kMulticast, c.group, c.interface);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, EINVAL);
        EXPECT_FALSE(input.running());
        // Binding the same port on all addresses shows that the refused start closed its socket,
        // even though the error came after the port was asked for.
        LoopbackSocket exclusive("0.0.0.0", 2237);
        EXPECT_TRUE(exclusive.ok()) << "the refused socket was left open: " << exclusive.error().toStdString();
    }
    UDPInput edge;
    EXPECT_EQ(edge.start(2237, UDPInput::kMulticast, "239.255.255.255", "127.0.0.1"), std::nullopt)
        << "the top of the multicast range is a group";
}

} // namespace
