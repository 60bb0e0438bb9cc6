#include "support/LoopbackSocket.h"
#include "udp/UDPForwarder.h"

#include <QDir>

#include <cerrno>

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;

namespace {

qsizetype openDescriptors()
{
    // QDir::System is needed because a socket is not a regular file and QDir::Files alone would
    // leave it out. The number has meaning only as a difference between two calls in the same
    // process.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

TEST(UDPForwarder, PassesDatagramsOnByteForByteIncludingEmptyOnes)
{
    LoopbackSocket gridTracker;
    ASSERT_TRUE(gridTracker.ok());
    UDPForwarder forwarder;
    EXPECT_FALSE(forwarder.enabled());
    ASSERT_EQ(forwarder.start(gridTracker.port()), std::nullopt);
    EXPECT_TRUE(forwarder.enabled());

    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // 65507 bytes is the largest payload of an IPv4 UDP datagram: 65535 less 20 for the IP header
    // and 8 for the UDP header.
    const QList<QByteArray> datagrams{"abc", QByteArray(), everyByte, QByteArray(65507, 'x')};
    for (const QByteArray &datagram : datagrams) {
        SCOPED_TRACE(datagram.size());
        ASSERT_EQ(forwarder.send(datagram), std::nullopt);
        const auto arrived = gridTracker.receive();
        ASSERT_TRUE(arrived);
        EXPECT_EQ(arrived->bytes, datagram);
        EXPECT_EQ(arrived->host, "127.0.0.1");
    }
}

TEST(UDPForwarder, OffSendsNothingAndReportsNothing)
{
    LoopbackSocket gridTracker;
    UDPForwarder forwarder;
    EXPECT_EQ(forwarder.send("never sent"), std::nullopt);
    ASSERT_EQ(forwarder.start(gridTracker.port()), std::nullopt);
    forwarder.stop();
    EXPECT_FALSE(forwarder.enabled());
    EXPECT_EQ(forwarder.send("never sent"), std::nullopt);
    forwarder.stop();

    ASSERT_EQ(forwarder.start(gridTracker.port()), std::nullopt);
    ASSERT_EQ(forwarder.send("sent"), std::nullopt);
    // The first datagram to arrive must be the one just sent; anything let out while forwarding
    // was off would be ahead of it.
    const auto arrived = gridTracker.receive();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->bytes, "sent") << "nothing may have gone out while forwarding was off";
}

TEST(UDPForwarder, StartingAgainKeepsExactlyOneSocket)
{
    const qsizetype before = openDescriptors();
    {
        UDPForwarder forwarder;
        ASSERT_EQ(forwarder.start(2237), std::nullopt);
        // There is no stop in between, so the second start has to replace the first socket;
        // keeping both would give before + 2.
        ASSERT_EQ(forwarder.start(2237), std::nullopt);
        EXPECT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before) << "destroying the forwarder closes its socket";
}

TEST(UDPForwarder, AFailedSendIsReportedAndTheNextOneIsTriedAgain)
{
    LoopbackSocket gridTracker;
    UDPForwarder forwarder;
    ASSERT_EQ(forwarder.start(gridTracker.port()), std::nullopt);
    const auto error = forwarder.send(QByteArray(70000, 'x')); // larger than any UDP datagram
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, EMSGSIZE);
    // An error does not switch forwarding off, so the next send works without another start.
    EXPECT_TRUE(forwarder.enabled());
    ASSERT_EQ(forwarder.send("next"), std::nullopt);
    EXPECT_EQ(gridTracker.receive()->bytes, "next");

    const Bilingual failure = UDPForwarder::failureText(SystemError{EHOSTUNREACH});
    EXPECT_EQ(failure.en, QStringLiteral("UDP forwarding failed (error %1).").arg(EHOSTUNREACH));
    EXPECT_EQ(failure.de, QStringLiteral("UDP-Weiterleitung fehlgeschlagen (Fehler %1).").arg(EHOSTUNREACH));
}

TEST(UDPForwarder, StatusTexts)
{
    EXPECT_EQ(UDPForwarder::onText(2237),
              (Bilingual{"Weiterleitung an GridTracker: 127.0.0.1:2237 · nur Empfangsdaten",
                         "Forwarding to GridTracker: 127.0.0.1:2237 · receive data only"}));
    EXPECT_EQ(UDPForwarder::offText(), (Bilingual{"Weiterleitung aus. Änderungen mit Starten / neu starten übernehmen.",
                                                  "Forwarding off. Apply changes with Start / restart."}));
}

} // namespace
