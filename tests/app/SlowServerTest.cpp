// The CTY.DAT update against servers that hang or trickle, while the core keeps receiving.

#include "AppHarness.h"
#include "support/EventLoop.h"
#include "support/LoopbackSocket.h"
#include "support/MuteServer.h"
#include "support/Printers.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

// Runs a CTY.DAT update against a server that stays mute and one that trickles, and checks that
// the app goes on working meanwhile. While the download hangs, the tick has to refresh the table
// and decodes sent over UDP have to reach the status line. Then the time-out must end the update
// with a failure text and leave the earlier data in place. Each case gets an app of its own, with
// the time limits shortened.
TEST(SlowCtyServer, TheUpdateFailsAfterItsTimeOutWhileTheTickAndTheUdpInputRunOn)
{
    TestCertificates certificates;
    MuteServer mute;
    TestHttpsServer trickle(certificates);
    // A byte every 500 ms stays inside the idle limit of 1000 ms, so only the total of 1300 ms can
    // end this download; the whole body would take about 50,000 s.
    trickle.setResponse("/bigcty/cty.dat", {.body = QByteArray(100'000, 'x'), .drip = 500ms});
    struct Case {
        const char *name;
        quint16 port;
    };
    const Case cases[] = {
        {"accepts and never answers", mute.port()},
        {"sends a byte every half second", trickle.port()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppEnvironment environment;
        environment.feedHost = QStringLiteral("127.0.0.1"); // a closed port: the feed stays quiet
        environment.feedPort = 1;
        // Longer than the test runs, so the feed does not try its closed port again meanwhile.
        environment.feedIntervals.reconnect = 1h;
        environment.ctyHost = QStringLiteral("127.0.0.1:%1").arg(c.port);
        // The test server's own authority has to be known, or the download would fail at the TLS
        // handshake instead of by time-out.
        environment.extraAuthorities = {certificates.caFile()};
        // The operator's bounds are 30 s and 2 min, the tick 1 s; the same rules on a shorter scale.
        environment.dxccSources.ctyDownload = {.idle = 1000ms, .total = 1300ms};
        environment.tick = 100ms;
        AppHarness h(environment, false);
        h.preferences().setDate(QStringLiteral("dxChecked"), h.clock().now()); // the launch's check is not due
        h.app().launch();
        ASSERT_TRUE(h.startAs("DL1ABC"));
        const QString before = h.app().dxcc().dataStatus();

        std::optional<QString> result;
        QElapsedTimer elapsed;
        elapsed.start();
        h.app().dxcc().updateNow([&](const QString &text) { result = text; });
        ASSERT_TRUE(h.app().dxcc().updating());

        QSignalSpy refreshed(&h.app().table(), &MatchTable::refreshed);
        // Three ticks of 100 ms take about 0.3 s, well before the shorter limit of 1000 ms.
        EXPECT_TRUE(waitUntil([&] { return refreshed.count() >= 3; }, 1s)) << "the tick refreshes the table";
        LoopbackSocket wsjtx;
        // The Status goes first, as it gives the decodes the band and mode expected below.
        ASSERT_TRUE(wsjtx.sendTo(statusDatagram(14074000, "FT8"), "127.0.0.1", h.port()));
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(wsjtx.sendTo(h.decode(QStringLiteral("CQ K%1ABC FN42").arg(n)), "127.0.0.1", h.port()));
            const QString status = QStringLiteral("Reception: %1 %2 · latest 20m FT8").arg(n).arg(n == 1 ? "decode" : "decodes");
            EXPECT_TRUE(waitUntil([&] { return h.app().reception().status().en == status; }, 1s)) << "datagrams are read";
        }
        EXPECT_FALSE(result) << "still waiting: " << elapsed.elapsed() << " ms";

        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 15s));
        // Counted from before the update began; 900 leaves 100 ms of slack below the shorter
        // limit.
        EXPECT_GE(elapsed.elapsed(), 900) << "not before its time-out";
        EXPECT_EQ(*result, u"Update failed. Previous data retained.");
        EXPECT_FALSE(h.app().dxcc().updating());
        EXPECT_EQ(h.app().dxcc().dataStatus(), before);
        EXPECT_TRUE(h.app().table().store().local().contains(Key{"K3ABC", "20m", "FT8"}));
    }
}
