#pragma once

#include "common/Clock.h"

#include <chrono>

namespace quorvel {

// The spans that drive the feed connection. Tests and tools may shorten them.
struct MQTTIntervals final {
    std::chrono::milliseconds watchdog = std::chrono::seconds(20);  // tick of keep-alive and checks
    std::chrono::milliseconds silence = std::chrono::seconds(65);   // no message at all: give up
    std::chrono::milliseconds noSubAck = std::chrono::seconds(20);  // attempt without SUBACK: give up
    std::chrono::milliseconds reconnect = std::chrono::seconds(10); // delay before the next attempt
};

enum class WatchdogStep {
    Ping,           // the connection is healthy or still within its time: keep it alive
    Silent,         // nothing arrived for longer than the silence span
    NoSubscription, // the attempt has waited longer than the SUBACK span
};

// What a watchdog tick does with a connection opened at connectedAt whose last message came at
// lastPacket; ready: the subscription is confirmed. "Longer than" is strict: an age of exactly
// the span still pings. The ages are monotonic readings, finer than the tick's timer, so the
// first tick after the span always decides.
WatchdogStep watchdogStep(MonotonicTime now, MonotonicTime lastPacket, MonotonicTime connectedAt, bool ready,
                          const MQTTIntervals &intervals);

} // namespace quorvel
