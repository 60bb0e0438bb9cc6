/*
 * Converts between timestamps and floating-point seconds, and formats timestamps as ISO 8601 text
 * in UTC. Both formatters take their calendar fields from one helper, so they agree on the date
 * and differ only in the milliseconds.
 */
#include "Time.h"

#include <cmath>
#include <cstdio>

namespace quorvel {

// Halves round away from zero: 0.0625 seconds become 63 ms and -0.0625 become -63 ms.
Timestamp timestampFromSeconds(double unixSeconds)
{
    return timestampFromMillis(static_cast<std::int64_t>(std::llround(unixSeconds * 1000.0)));
}

double secondsSinceEpoch(Timestamp t)
{
    return static_cast<double>(millisSinceEpoch(t)) / 1000.0;
}

// Subtracts in whole milliseconds before converting, so no precision is lost on large epoch
// values. The result is negative when to is earlier.
double secondsBetween(Timestamp from, Timestamp to)
{
    return static_cast<double>((to - from).count()) / 1000.0;
}

namespace {

struct UtcFields {
    int year;
    unsigned month, day, hour, minute, second, millis;
};

UtcFields utcFields(Timestamp t)
{
    using namespace std::chrono;
    // floor, unlike duration_cast, rounds down before 1970 too: -1 ms falls on 1969-12-31 with
    // 86399999 ms in the day, so the time fields never become negative.
    const auto day = floor<days>(t);
    const year_month_day date(day);
    const auto inDay = t - day;
    const auto h = duration_cast<hours>(inDay);
    const auto m = duration_cast<minutes>(inDay - h);
    const auto s = duration_cast<std::chrono::seconds>(inDay - h - m);
    const auto ms = inDay - h - m - s;
    return {int(date.year()), unsigned(date.month()), unsigned(date.day()), unsigned(h.count()),
            unsigned(m.count()), unsigned(s.count()), unsigned(ms.count())};
}

} // namespace

QString isoUtcMillis(Timestamp t)
{
    const UtcFields f = utcFields(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", f.year, f.month, f.day,
                  f.hour, f.minute, f.second, f.millis);
    return QString::fromLatin1(text);
}

// Drops the milliseconds without rounding, so 45.999 seconds print as 45.
QString isoUtcSeconds(Timestamp t)
{
    const UtcFields f = utcFields(t);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return QString::fromLatin1(text);
}

} // namespace quorvel
