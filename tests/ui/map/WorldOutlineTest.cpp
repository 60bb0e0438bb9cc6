// The shipped world outline: it loads, land is land and sea is sea, and a damaged file is
// refused without reading past its end.

#include "ui/map/WebMercator.h"
#include "ui/map/WorldOutline.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;

namespace {

QByteArray shippedBytes()
{
    QFile file(":/map/world-50m.bin");
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Odd-even over every land ring, as the map fills them (lakes are holes).
bool onLand(const WorldOutline &outline, const GeoPoint &point)
{
    int inside = 0;
    for (const double shift : {-WebMercator::kWorldSize, 0.0, WebMercator::kWorldSize}) {
        const QPointF p = WebMercator::project(point) + QPointF(shift, 0); // rings may reach past 180°
        for (const WorldOutline::Line &ring : outline.land())
            if (ring.bounds.contains(p) && ring.points.containsPoint(p, Qt::OddEvenFill))
                ++inside;
    }
    return inside % 2 == 1;
}

} // namespace

TEST(WorldOutlineTest, ShippedOutlineTellsLandFromSea)
{
    const WorldOutline &outline = WorldOutline::shipped();
    ASSERT_FALSE(outline.isEmpty());
    EXPECT_GT(outline.land().size(), 1000);
    EXPECT_GT(outline.borders().size(), 300);

    struct Case {
        const char *name;
        GeoPoint point;
        bool land;
    };
    const Case cases[] = {
        {"Central Germany", {51.0, 10.0}, true},
        {"Sahara", {23.0, 12.0}, true},
        {"Chukotka east of the date line", {66.0, -175.0}, true},
        {"Tasmania", {-42.0, 146.5}, true},
        {"Antarctica down to the map's edge", {-84.9, 60.0}, true},
        {"Antarctica across the date line", {-84.9, 179.9}, true},
        {"North Atlantic", {40.0, -40.0}, false},
        {"Caspian Sea, a hole in Eurasia", {42.0, 51.0}, false},
        {"Pacific near Hawaii", {18.0, -150.0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(onLand(outline, c.point), c.land);
    }
}

TEST(WorldOutlineTest, CoastsLeaveOutTheCutsAtTheDateLine)
{
    const auto check = [](const QList<WorldOutline::Line> &lines) {
        for (const WorldOutline::Line &line : lines) {
            for (qsizetype i = 0; i + 1 < line.points.size(); ++i) {
                const double a = line.points[i].x(), b = line.points[i + 1].x();
                const double edge = std::round(a / WebMercator::kWorldSize) * WebMercator::kWorldSize;
                ASSERT_FALSE(a == b && std::abs(a - edge) < 1 && line.points[i] != line.points[i + 1])
                    << "a line runs along the 180° meridian";
                ASSERT_LT(std::abs(a - b), WebMercator::kWorldSize / 4) << "a line across the world";
            }
        }
    };
    check(WorldOutline::shipped().coasts());
    check(WorldOutline::shipped().borders());
}

TEST(WorldOutlineTest, DamagedFilesAreRefused)
{
    const QByteArray bytes = shippedBytes();
    ASSERT_GT(bytes.size(), 100000);
    EXPECT_TRUE(WorldOutline::read(bytes));

    EXPECT_FALSE(WorldOutline::read(QByteArray()));
    EXPECT_FALSE(WorldOutline::read("QWO2" + bytes.mid(4))) << "unknown version";
    for (const qsizetype cut : {qsizetype(4), qsizetype(20), qsizetype(36), bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(WorldOutline::read(bytes.left(cut)));
    }
    // A ring that refers to an arc that does not exist.
    QByteArray badRing = QByteArray("QWO1") + QByteArray(32, '\0');
    badRing += '\x01';                    // one arc
    badRing += '\x02';                    // of two points
    badRing += QByteArray("\x02\x02\x02\x02", 4);
    badRing += '\x01';                    // one ring
    badRing += '\x01';                    // of one arc reference
    badRing += '\x04';                    // arc 2
    badRing += '\x00';                    // no borders
    EXPECT_FALSE(WorldOutline::read(badRing));
    badRing[badRing.size() - 2] = '\x00'; // arc 0: well formed (a ring too short to draw is skipped)
    EXPECT_TRUE(WorldOutline::read(badRing));
}
