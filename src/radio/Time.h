#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace quorvel {

// A point in time: whole milliseconds since 1970-01-01 00:00 UTC. Every age and expiry in the
// system is computed in this unit, so limits such as "at most 45 seconds" hold exactly at the
// boundary instead of depending on floating-point rounding.
using Timestamp = std::chrono::sys_time<std::chrono::milliseconds>;
using Milliseconds = std::chrono::milliseconds;
using std::chrono::seconds;

constexpr Timestamp timestampFromMillis(std::int64_t millis) { return Timestamp(Milliseconds(millis)); }
constexpr std::int64_t millisSinceEpoch(Timestamp t) { return t.time_since_epoch().count(); }

// Unix seconds, fractions allowed, rounded to the nearest millisecond.
Timestamp timestampFromSeconds(double unixSeconds);
double secondsSinceEpoch(Timestamp t);

// Span between two points in seconds as a floating-point value.
double secondsBetween(Timestamp from, Timestamp to);

// 2024-05-01T12:34:45.000Z
QString isoUtcMillis(Timestamp t);
// 2024-05-01T12:34:45Z
QString isoUtcSeconds(Timestamp t);

} // namespace quorvel
