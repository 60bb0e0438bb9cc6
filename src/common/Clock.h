#pragma once

#include "radio/Time.h"

#include <chrono>

namespace quorvel {

// A reading of the monotonic clock, in nanoseconds since an arbitrary start. It measures spans
// (how long a connection has waited) and never jumps when the wall clock is set.
using MonotonicTime = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;

// The one source of the current time for everything that ages, expires or stamps. The
// application reads the system clock through it; tests hand in a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, whole milliseconds: for observations and stamps that are compared
    // with times other programs wrote.
    virtual Timestamp now() const = 0;
    // Monotonic time for the age of something this process started; finer than a millisecond,
    // so a span measured against a timer of the same length is never cut short by rounding.
    virtual MonotonicTime monotonicNow() const = 0;
};

class SystemClock final : public Clock {
public:
    Timestamp now() const override;
    MonotonicTime monotonicNow() const override;
    // The process-wide system clock, for owners that were not given another one.
    static const SystemClock &instance();
};

} // namespace quorvel
