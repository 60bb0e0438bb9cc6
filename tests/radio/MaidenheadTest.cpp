/*
 * Checks the parsing of Maidenhead locators into a code and the centre of its area, and the
 * great-circle distance and bearing between two such centres. Parsing returns an optional, empty
 * for a text that is no locator. A path has no bearing where no single direction exists, that is
 * between equal or opposite points.
 */
#include "radio/Maidenhead.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace quorvel;

TEST(Maidenhead, ParsesCentresOfEveryPrecision)
{
    struct Case {
        const char16_t *text;
        const char16_t *code;
        double latitude;
        double longitude;
    };
    // For KN05BX the longitude is 20 from K, 0 from the digit, 1/12 from B and 1/24 for half a
    // subsquare, together 20.125. In the last row the sharp s becomes SS in upper case, so five
    // characters turn into a valid six.
    const Case cases[] = {
        {u" kn05bx ", u"KN05BX", 45.979166666666664, 20.125},
        {u"AA00", u"AA00", -89.5, -179.0},
        {u"RR99", u"RR99", 89.5, 179.0},
        {u"JJ00AA", u"JJ00AA", 0.020833333333333332, 0.041666666666666664},
        {u"KN05BX37", u"KN05BX37", 45.989583333333336, 20.1125},
        {u"\u3000jo62QM\t", u"JO62QM", 52.520833333333336, 13.375},
        {u"aa00\u00DF", u"AA00SS", -89.229166666666671, -178.45833333333334}, // full case mapping first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        const auto locator = Maidenhead::parse(c.text);
        ASSERT_TRUE(locator);
        EXPECT_EQ(locator->code(), QString::fromUtf16(c.code));
        EXPECT_NEAR(locator->latitude(), c.latitude, 1e-12);
        EXPECT_NEAR(locator->longitude(), c.longitude, 1e-12);
        EXPECT_EQ(locator->square(), QString::fromUtf16(c.code).left(4));
    }
}

TEST(Maidenhead, RejectsTextsThatAreNoLocator)
{
    // Covers letters past R in the first pair and past X in the third, odd lengths, inner blanks,
    // and letters and digits in the wrong places.
    for (const char16_t *text : {u"SA00", u"AA00Y", u"AA00YA", u"AA00AA1", u"AA 00", u"", u"  ", u"AA0", u"A100",
                                 u"AA00AA0A", u"-12"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_FALSE(Maidenhead::parse(text));
    }
}

TEST(Maidenhead, MeasuresGreatCirclePaths)
{
    struct Case {
        const char16_t *from;
        const char16_t *to;
        double km;
        std::optional<double> bearing;
    };
    // The centres of JJ00 and JK00 are 10 degrees of latitude apart, about 111.195 km each. KJ00
    // lies on the same latitude as JJ00, yet the path starts slightly north of east.
    const Case cases[] = {
        {u"JO62", u"JO62", 0, std::nullopt},
        {u"JJ00", u"JK00", 1111.95, 0.0},
        {u"JJ00", u"KJ00", 2223.82, 89.91},
        {u"JK00", u"JJ00", 1111.95, 180.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.from).toStdString() + " to " + QString::fromUtf16(c.to).toStdString());
        const GreatCirclePath path = Maidenhead::parse(c.from)->path(*Maidenhead::parse(c.to));
        EXPECT_NEAR(path.km, c.km, 0.01);
        // Fatal on a mismatch, so the bearing below is not read from an empty optional.
        ASSERT_EQ(path.bearing.has_value(), c.bearing.has_value());
        if (c.bearing) {
            EXPECT_NEAR(*path.bearing, *c.bearing, 0.01);
        }
    }
}

TEST(Maidenhead, OppositePointsHaveNoBearing)
{
    const auto a = Maidenhead::parse(u"JJ00"); // 0.5, 1
    const auto b = Maidenhead::parse(u"AI09"); // -0.5, -179
    const GreatCirclePath path = a->path(*b);
    EXPECT_FALSE(path.bearing);
    // Half the circumference of the sphere: 180 degrees at about 111.195 km each.
    EXPECT_NEAR(path.km, 20015.1, 0.1);
}
