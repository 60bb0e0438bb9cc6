/*
 * Checks which step watchdogStep() picks from the time since opening, the time since the last
 * packet and the state of the subscription, by placing made-up times on either side of its limits.
 */
#include "feed/MqttWatchdog.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace std::chrono_literals;

TEST(MqttWatchdog, DecidesByStrictlyLongerThanEachSpan)
{
    const MonotonicTime opened{5h};
    struct Case {
        const char *name;
        std::chrono::nanoseconds sinceOpen;
        std::chrono::nanoseconds sinceLastPacket;
        bool ready;
        WatchdogStep expected;
    };
    // Both limits are inclusive: 20 s and 65 s still ping, 1 ns more ends the connection. In the
    // last row 70 s and 66 s exceed both, which fixes the order of the checks.
    const Case cases[] = {
        {"exactly 20 s without SUBACK still pings", 20s, 20s, false, WatchdogStep::Ping},
        {"a nanosecond beyond 20 s without SUBACK ends it", 20s + 1ns, 1s, false, WatchdogStep::NoSubscription},
        {"a confirmed subscription has no SUBACK limit", 64s, 1s, true, WatchdogStep::Ping},
        {"exactly 65 s of silence still pings", 10min, 65s, true, WatchdogStep::Ping},
        {"a nanosecond beyond 65 s of silence ends it", 10min, 65s + 1ns, true, WatchdogStep::Silent},
        {"silence is named first", 70s, 66s, false, WatchdogStep::Silent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MonotonicTime now = opened + c.sinceOpen;
        EXPECT_EQ(watchdogStep(now, now - c.sinceLastPacket, opened, c.ready, MQTTIntervals()), c.expected);
    }
}
