/*
 * Chooses the watchdog's action from the given times alone; silence is tested first, so it wins
 * when both spans are exceeded.
 */
#include "MqttWatchdog.h"

namespace quorvel {

WatchdogStep watchdogStep(MonotonicTime now, MonotonicTime lastPacket, MonotonicTime connectedAt, bool ready,
                          const MQTTIntervals &intervals)
{
    if (now - lastPacket > intervals.silence)
        return WatchdogStep::Silent;
    if (!ready && now - connectedAt > intervals.noSubAck)
        return WatchdogStep::NoSubscription;
    return WatchdogStep::Ping;
}

} // namespace quorvel
