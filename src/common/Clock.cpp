/*
 * Reads the two standard clocks behind the Clock interface; instance() builds its shared object on
 * first use, which C++ makes thread-safe.
 */
#include "Clock.h"

#include <chrono>

namespace quorvel {

Timestamp SystemClock::now() const
{
    return std::chrono::time_point_cast<Milliseconds>(std::chrono::system_clock::now());
}

MonotonicTime SystemClock::monotonicNow() const
{
    return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now());
}

const SystemClock &SystemClock::instance()
{
    static const SystemClock clock;
    return clock;
}

} // namespace quorvel
