/*
 * Checks the UTC text forms and the conversions between seconds and milliseconds.
 */
#include "radio/Time.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Time, FormatsUtcInIsoForm)
{
    const Timestamp t = timestampFromMillis(1714566885000); // 2024-05-01 12:34:45 UTC
    EXPECT_EQ(isoUtcMillis(t), u"2024-05-01T12:34:45.000Z");
    // The 999 ms are cut off, not rounded up to 46.
    EXPECT_EQ(isoUtcSeconds(t + Milliseconds(999)), u"2024-05-01T12:34:45Z");
    EXPECT_EQ(isoUtcMillis(timestampFromMillis(-1)), u"1969-12-31T23:59:59.999Z");
}

TEST(Time, ConvertsUnixSecondsToWholeMilliseconds)
{
    // Rounds to the nearest millisecond: 123.4 becomes 123, 0.6 becomes 1.
    EXPECT_EQ(millisSinceEpoch(timestampFromSeconds(1714566885.1234)), 1714566885123);
    EXPECT_EQ(millisSinceEpoch(timestampFromSeconds(1714566885.0006)), 1714566885001);
    EXPECT_DOUBLE_EQ(secondsBetween(timestampFromMillis(1000), timestampFromMillis(46500)), 45.5);
}
