// The identity of a DXCC alert, by which it sounds once per station, band, entity and need.

#include "app/StationDX.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace quorvel;

TEST(DXAlert, EachFieldMakesAnotherAlertAndEqualAlertsShareTheirDigest)
{
    const DXAlert alert{QStringLiteral("K1ABC"), QStringLiteral("20m"), 291, Needed::newCountry};
    EXPECT_EQ(alert.identifier(), u"K1ABC|20m|291|2");
    EXPECT_EQ(DXAlert(alert).digest(), alert.digest());

    const DXAlert others[] = {
        {QStringLiteral("K1ABD"), QStringLiteral("20m"), 291, Needed::newCountry},
        {QStringLiteral("K1ABC"), QStringLiteral("40m"), 291, Needed::newCountry},
        {QStringLiteral("K1ABC"), QStringLiteral("20m"), 292, Needed::newCountry},
        {QStringLiteral("K1ABC"), QStringLiteral("20m"), 291, Needed::newBand},
        {QStringLiteral("K1AB"), QStringLiteral("C20m"), 291, Needed::newCountry}, // the text moved across a field
        {QStringLiteral("K1ABC2"), QStringLiteral("0m"), 291, Needed::newCountry},
    };
    QSet<quint64> digests{alert.digest()};
    for (const DXAlert &other : others) {
        SCOPED_TRACE(other.identifier().toStdString());
        EXPECT_NE(other.identifier(), alert.identifier());
        digests.insert(other.digest());
    }
    EXPECT_EQ(digests.size(), qsizetype(std::size(others)) + 1);
}

TEST(DXAlert, AHundredThousandStationsGiveAsManyDigests)
{
    // Calls as a flood makes them up, neighbours differing in one character. A digest of 32 bits
    // would collide here more often than not.
    QSet<quint64> digests;
    for (int i = 0; i < 100'000; ++i)
        digests.insert(DXAlert{QStringLiteral("K%1AB").arg(i), QStringLiteral("20m"), 291, Needed::newCountry}.digest());
    EXPECT_EQ(digests.size(), 100'000);
}
