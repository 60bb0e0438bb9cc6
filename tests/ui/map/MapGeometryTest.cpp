// The pure rules of the maps: projection, the sampled great circle and its visible box, the
// area regions, the sun's position for the grayline and the texts of a path map.

#include "common/UIStrings.h"
#include "matching/Report.h"
#include "ui/map/AreaRegion.h"
#include "ui/map/GreatCircle.h"
#include "ui/map/MapTexts.h"
#include "ui/map/SunPosition.h"
#include "ui/map/VisibleBox.h"
#include "ui/map/WebMercator.h"
#include "app/MatchRow.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvel;
using WebMercator::kWorldSize;

namespace {

// The parse result is dereferenced unchecked, so callers must pass a valid locator. The result is
// the middle of the square: PM95 spans 138 to 140 degrees east and gives 139.
GeoPoint centreOf(const char *locator)
{
    const auto parsed = Maidenhead::parse(QString::fromLatin1(locator));
    return {parsed->latitude(), parsed->longitude()};
}

// The trailing Z matters: Qt reads an ISO text without a zone as local time, and the sun tests
// would then depend on the machine they run on.
Timestamp utc(const char *iso)
{
    return timestampFromMillis(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

// A CTY.DAT text with the records given and enough filler to count as a country file.
QString ctyWith(const QString &records)
{
    // 300 prefixes, QQ0 to QQ299, and 101 full calls marked with "=", 401 aliases in all. They all
    // start with QQ, so they cannot shadow a prefix that a test looks up.
    QStringList aliases;
    for (int i = 0; i < 300; ++i)
        aliases.append(QStringLiteral("QQ%1").arg(i));
    for (int i = 0; i < 101; ++i)
        aliases.append(QStringLiteral("=QQ%1Q").arg(i));
    // The filler header follows the given records directly, so the last of them must already end
    // with its semicolon and line break.
    return records + QStringLiteral("Filler Land: 1: 1: EU: 0.00: 0.00: 0.0: QQ:\n    ") + aliases.join(u',')
        + QStringLiteral(";\n");
}

} // namespace

TEST(WebMercatorTest, ProjectsLikeMapKit)
{
    // The projected world is a square with its origin at the top left: y is 0 at the greatest
    // latitude and grows southwards, and the equator and Greenwich meet in the middle.
    EXPECT_EQ(WebMercator::project({0, 0}), QPointF(kWorldSize / 2, kWorldSize / 2));
    EXPECT_NEAR(WebMercator::project({WebMercator::kMaxLatitude, -180}).y(), 0, 1e-3);
    EXPECT_NEAR(WebMercator::project({-89.9, 0}).y(), kWorldSize, 1e-3) << "clamped to the bottom edge";
    const GeoPoint back = WebMercator::unproject(WebMercator::project({51.5, -0.12}));
    EXPECT_NEAR(back.latitude, 51.5, 1e-9);
    EXPECT_NEAR(back.longitude, -0.12, 1e-9);
    // The copy of x nearest to the reference is wanted: 10 lies almost a whole world away from
    // kWorldSize - 10, but 10 + kWorldSize is only 20 units from it.
    EXPECT_DOUBLE_EQ(WebMercator::unwrappedNear(10, kWorldSize - 10), kWorldSize + 10);
}

TEST(GreatCircleTest, PathsAcrossTheDateLineAreOneArcInANarrowBox)
{
    struct Case {
        const char *name;
        const char *from;
        const char *to;
    };
    // Both directions across the date line are covered, since the line leaves the world on the
    // east side in one and on the west side in the other. The last case is the control that stays
    // inside.
    const Case cases[] = {
        {"Tokyo to Hawaii", "PM95", "BL11"},
        {"Hawaii to Tokyo", "BL11", "PM95"},
        {"New Zealand to Alaska", "RF80", "BP51"},
        {"Germany to New England (no date line)", "JO62", "FN42"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QPolygonF> pieces = greatCirclePieces(centreOf(c.from), centreOf(c.to));
        // An assertion, because first() below needs a piece. A line over the date line stays whole
        // by letting x run past the world's edge instead of starting again at the other side.
        ASSERT_EQ(pieces.size(), 1);
        const QPolygonF &line = pieces.first();
        EXPECT_GT(line.size(), 100) << "sampled finely";
        // A vertex wrapped to the opposite edge would show up as a step of nearly a whole world,
        // far above this limit. The assertion stops at the first such jump.
        for (qsizetype i = 1; i < line.size(); ++i)
            ASSERT_LT(std::abs(line[i].x() - line[i - 1].x()), kWorldSize / 500) << "a jump at vertex " << i;
        EXPECT_EQ(line.first(), WebMercator::project(centreOf(c.from)));
        const QPointF end = WebMercator::project(centreOf(c.to));
        // The last x may lie outside the world. From Tokyo at 139 degrees the line reaches Hawaii
        // at 203, about 1.06 worlds, while projecting -157 gives 0.06. The end is therefore moved
        // to the copy nearest the line before comparing.
        EXPECT_NEAR(WebMercator::unwrappedNear(end.x(), line.last().x()), line.last().x(), 1.0) << "ends at the station";
        EXPECT_NEAR(line.last().y(), end.y(), 1.0);

        const QRectF box = VisibleBox::forPath(WebMercator::project(centreOf(c.from)), pieces);
        // Taken from the wrapped ends, Tokyo and Hawaii would be 296 degrees or 0.82 worlds apart.
        // Along the line it is 64 degrees, about 0.18 worlds, which fits between the two limits.
        EXPECT_LT(box.width(), kWorldSize / 2);
        EXPECT_GT(box.width(), kWorldSize / 20);
    }
}

TEST(GreatCircleTest, SplitsOnlyOverAPole)
{
    // The shortest way between opposite meridians at 60 degrees north crosses the pole, 30 degrees
    // up and 30 down. Longitude jumps by 180 degrees there, so one continuous line on the map is
    // impossible.
    const QList<QPolygonF> overThePole = greatCirclePieces({60, 0}, {60, 180});
    ASSERT_EQ(overThePole.size(), 2);
    EXPECT_NEAR(overThePole[0].last().y(), 0, 1.0) << "leaves at the top edge";
    EXPECT_NEAR(overThePole[1].first().y(), 0, 1.0) << "comes back at the top edge";

    // These points are exactly opposite each other, so every direction is equally short and no
    // single route is right. Only the existence of a line and its starting height are checked.
    const QList<QPolygonF> antipodes = greatCirclePieces({10, 20}, {-10, -160});
    ASSERT_FALSE(antipodes.isEmpty());
    EXPECT_NEAR(antipodes.first().first().y(), WebMercator::project({10, 20}).y(), 1.0);

    // Without any distance the result is one piece with a single vertex, not an empty list. The
    // box test below feeds such a path to forPath.
    const QList<QPolygonF> samePoint = greatCirclePieces({48, 11}, {48, 11});
    ASSERT_EQ(samePoint.size(), 1);
    EXPECT_EQ(samePoint.first().size(), 1);
}

TEST(VisibleBoxTest, SmallBoxesGrowAroundTheirCentre)
{
    const QPointF own = WebMercator::project(centreOf("JN58TD"));
    // A path from a point to itself has no extent, so both sides come from the minimum alone and
    // the box must grow evenly to keep the station in its middle.
    const QRectF point = VisibleBox::forPath(own, greatCirclePieces(centreOf("JN58TD"), centreOf("JN58TD")));
    EXPECT_DOUBLE_EQ(point.width(), VisibleBox::kMinimumPathSide);
    EXPECT_DOUBLE_EQ(point.height(), VisibleBox::kMinimumPathSide);
    EXPECT_NEAR(point.center().x(), own.x(), 1e-6);
    EXPECT_NEAR(point.center().y(), own.y(), 1e-6);

    // Two squares apart east–west: wide enough, but lower than the minimum.
    const QRectF flat = VisibleBox::forPath(own, greatCirclePieces(centreOf("JN58TD"), centreOf("JN58TE")));
    EXPECT_GT(flat.height(), VisibleBox::kMinimumPathSide - 1e-6);

    const QRectF region = VisibleBox::forRegion({0, 0}, 1000000);
    // The extent is the full width of the region, not its radius: 1,000 km of an equator of about
    // 40,000 km is a fortieth of the world. The equator is used because Mercator does not stretch
    // distances there.
    EXPECT_NEAR(region.width(), kWorldSize * 1000000 / (2 * M_PI * WebMercator::kEarthRadiusMeters), 1.0);
    EXPECT_NEAR(region.center().x(), kWorldSize / 2, 1e-6);
}

TEST(AreaRegionTest, ChoosesTheCentreAndExtentByPrefix)
{
    // CTY.DAT counts longitude positive to the west, so -10.00 for Germany means 10 degrees east
    // and the expected centres below carry the opposite sign. Nowhere Land has latitude 95, which
    // no place can have.
    const auto database = CTYDatabase::build(ctyWith(QStringLiteral(
        "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DL,DA;\n"
        "Canary Islands: 33: 36: AF: 28.32: 15.85: 0.0: EA8:\n    EA8;\n"
        "Antarctica: 13: 74: SA: -90.00: 0.00: 0.0: CE9:\n    CE9;\n"
        "United States: 05: 08: NA: 37.53: 91.67: 5.0: K:\n    K,W;\n"
        "European Russia: 16: 29: EU: 53.65: -41.37: -4.0: UA:\n    UA;\n"
        "Asiatic Russia: 17: 30: AS: 55.88: -84.08: -7.0: UA9:\n    UA9;\n"
        "Market Reef: 15: 18: EU: 60.00: -19.00: -2.0: OJ0:\n    OJ0;\n"
        "Nowhere Land: 15: 18: EU: 95.00: 0.00: 0.0: XX9:\n    XX9;\n")));
    ASSERT_TRUE(database);

    struct Case {
        const char *name;
        const char *prefix;
        std::optional<AreaRegion> expected;
    };
    // The record for Market Reef says 60 north and 19 east, yet a finer fixed centre is expected:
    // for this prefix the built-in position wins over the file.
    const Case cases[] = {
        {"Market Reef has its own rock", "OJ0", AreaRegion{{60.301008, 19.131432}, 1400}},
        {"Canary Islands closer", "EA8", AreaRegion{{28.32, -15.85}, 650000}},
        {"Antarctica wider", "CE9", AreaRegion{{-90, 0}, 6000000}},
        {"large entity K", "K", AreaRegion{{37.53, -91.67}, 6500000}},
        {"large entity UA", "UA", AreaRegion{{53.65, 41.37}, 6500000}},
        {"large entity UA9", "UA9", AreaRegion{{55.88, 84.08}, 6500000}},
        {"every other prefix", "DL", AreaRegion{{51, 10}, 1000000}},
        {"a record without a valid centre", "XX9", std::nullopt},
        {"a prefix the file does not have", "VK", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(areaRegion(QString::fromLatin1(c.prefix), &*database), c.expected);
    }
    EXPECT_EQ(areaRegion("DL", nullptr), std::nullopt) << "no country file loaded";
    // The fixed position needs no country file, so this prefix still gets a region where DL above
    // gets none.
    EXPECT_EQ(areaRegion("OJ0", nullptr), (AreaRegion{{60.301008, 19.131432}, 1400}));
}

TEST(SunPositionTest, SolsticeAndEquinox)
{
    const Timestamp solstice = utc("2025-06-21T12:00:00Z");
    const GeoPoint sun = SunPosition::subsolarPoint(solstice);
    // At the June solstice the sun stands overhead at the latitude of the earth's tilt. The
    // longitude tolerance of one degree equals four minutes of solar time.
    EXPECT_NEAR(sun.latitude, 23.44, 0.05);
    EXPECT_NEAR(sun.longitude, 0.0, 1.0) << "noon at Greenwich, give or take the equation of time";
    // At a pole the elevation equals the sun's declination, 23.44 degrees, with the sign turned in
    // the south. On the equator at noon the sun is 23.44 degrees from the zenith, so about 66.6
    // degrees high.
    EXPECT_GT(SunPosition::elevation({90, 0}, solstice), 23);
    EXPECT_LT(SunPosition::elevation({-90, 0}, solstice), -23);
    EXPECT_GT(SunPosition::elevation({0, 0}, solstice), 60);
    EXPECT_LT(SunPosition::elevation({0, 180}, solstice), -60);

    const QPolygonF night = SunPosition::nightSide(solstice);
    // The night polygon is in projected world coordinates, so each place has to be projected
    // before it can be tested against it.
    const auto dark = [&night](const GeoPoint &p) { return night.containsPoint(WebMercator::project(p), Qt::OddEvenFill); };
    EXPECT_FALSE(dark({80, 0}));
    // At 80 degrees north the midnight sun is still about 13 degrees up. Longitude 179 keeps the
    // point off the edge of the map, where containment would hang on the border.
    EXPECT_FALSE(dark({80, 179})) << "the midnight sun";
    EXPECT_TRUE(dark({-80, 0}));
    EXPECT_TRUE(dark({0, 179}));
    EXPECT_FALSE(dark({0, 0}));

    // The March equinox of 2025 fell at 09:01 UTC: the terminator runs through both poles.
    const Timestamp equinox = utc("2025-03-20T09:01:00Z");
    EXPECT_NEAR(SunPosition::subsolarPoint(equinox).latitude, 0.0, 0.05);
    EXPECT_NEAR(SunPosition::elevation({90, 0}, equinox), 0.0, 0.1);
    EXPECT_NEAR(SunPosition::elevation({-90, 0}, equinox), 0.0, 0.1);
    const QPolygonF equinoxNight = SunPosition::nightSide(equinox);
    // With the declination near zero the terminator runs almost straight from pole to pole, so its
    // latitude changes abruptly with longitude. The index is direct, so the polygon needs at least
    // 361 vertices.
    for (int i = 0; i <= 360; ++i)
        ASSERT_TRUE(std::isfinite(equinoxNight[i].y()));
}

TEST(MapTextsTest, PathTitleAndLongPath)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const Maidenhead jn58 = *Maidenhead::parse(u"JN58");
    const Maidenhead kn05bx = *Maidenhead::parse(u"KN05BX");
    const Maidenhead fn42 = *Maidenhead::parse(u"FN42");

    const QString farTitle = MapTexts::pathTitle("DL1ABC", jn58, "K1ABC", fn42, german);
    // The distance comes from the same path() call the title is built on, so the comparison checks
    // rounding and layout rather than the geodesy.
    const int km = int(std::lround(jn58.path(fn42).km));
    EXPECT_EQ(farTitle, QStringLiteral("DL1ABC (JN58) → K1ABC (FN42) · ≈ %1 km · %2°")
                            .arg(german.toString(km))
                            .arg(std::lround(*jn58.path(fn42).bearing)));
    // The grouping checks below have the leading 6 written into them, so they mean something only
    // within this range.
    ASSERT_TRUE(km > 6000 && km < 7000) << km;
    // Padding to three digits keeps the zeros after the separator: 6042 km must read 6.042, not
    // 6.42.
    const QString thousands = QStringLiteral("%1").arg(km % 1000, 3, 10, QLatin1Char('0'));
    EXPECT_TRUE(farTitle.contains(QStringLiteral("≈ 6.%1 km").arg(thousands))) << "German digit grouping";
    EXPECT_TRUE(MapTexts::pathTitle("DL1ABC", jn58, "K1ABC", fn42, english).contains(QStringLiteral("≈ 6,%1 km").arg(thousands)));

    // This distance is below 1000 km, so a plain number without the locale matches the title.
    EXPECT_EQ(MapTexts::pathTitle("DL1ABC", jn58, "YU1AA", kn05bx, german),
              QStringLiteral("DL1ABC (JN58) → YU1AA (KN05BX) · ≈ %1 km · %2°")
                  .arg(std::lround(jn58.path(kn05bx).km))
                  .arg(std::lround(*jn58.path(kn05bx).bearing)));
    EXPECT_EQ(MapTexts::pathTitle("DL1ABC", jn58, "DL2XYZ", jn58, german), QStringLiteral("DL1ABC (JN58) → DL2XYZ (JN58) · ≈ 0 km"))
        << "same square: no bearing";
    EXPECT_TRUE(MapTexts::pathTitle(QString(), jn58, "DL2XYZ", jn58, german).startsWith(QStringLiteral(" (JN58)")));

    // Rounding comes before wrapping: 359.6 becomes 360 and is shown as 0, while 359.4 stays 359.
    EXPECT_EQ(MapTexts::bearing(359.6), QStringLiteral(" · 0°"));
    EXPECT_EQ(MapTexts::bearing(359.4), QStringLiteral(" · 359°"));
    EXPECT_EQ(MapTexts::bearing(std::nullopt), QString());

    // The global switch chooses the wording and the locale argument the digit grouping, so the two
    // are set separately here.
    UIStrings::setEnglish(true);
    const GreatCirclePath toFN42 = jn58.path(fn42);
    const std::optional<QString> longPath = MapTexts::longPath(toFN42, english);
    ASSERT_TRUE(longPath);
    // The long way leaves in the opposite direction: a bearing of 300 gives 480, which fmod brings
    // back to 120.
    const int back = int(std::lround(std::fmod(*toFN42.bearing + 180, 360)));
    // Both ways together make one full circle of about 40,030 km, so a short path of 6,500 km
    // leaves about 33,530.
    EXPECT_EQ(*longPath, QStringLiteral("Long path: %1° · ≈ %2 km")
                             .arg(back)
                             .arg(english.toString(qint64(std::llround(2 * M_PI * 6371.0088 - toFN42.km)))));
    EXPECT_EQ(MapTexts::longPath(jn58.path(jn58)), std::nullopt);
    EXPECT_EQ(MapTexts::locatorCentre(), QStringLiteral("Locator square centre"));
    UIStrings::setEnglish(false);
    EXPECT_TRUE(MapTexts::longPath(toFN42, german)->startsWith(QStringLiteral("Langer Weg: ")));
    EXPECT_EQ(MapTexts::locatorCentre(), QStringLiteral("Mitte des Locatorfelds"));
}

TEST(MapTextsTest, StationLocatorPrefersAFinerRemoteLocatorInsideTheLocalSquare)
{
    const auto report = [](const char *locator) {
        Report r;
        r.locator = Maidenhead::parse(QString::fromLatin1(locator));
        return r;
    };
    struct Case {
        const char *name;
        std::optional<Report> local;
        std::optional<Report> remote;
        std::optional<QString> expected;
    };
    // A remote locator wins over a local one only if it is longer and starts with it. KN05BX is
    // longer than JN58 but lies in another square, so the local one stays.
    const Case cases[] = {
        {"finer remote inside the local square", report("JN58"), report("JN58TD"), QStringLiteral("JN58TD")},
        {"remote not longer", report("JN58TD"), report("JN58"), QStringLiteral("JN58TD")},
        {"remote elsewhere", report("JN58"), report("KN05BX"), QStringLiteral("JN58")},
        {"remote only", std::nullopt, report("KN05BX"), QStringLiteral("KN05BX")},
        {"local without locator", report(""), report("KN05BX"), QStringLiteral("KN05BX")},
        {"nothing", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A null pointer stands for a side without a report, so the optionals are turned into
        // pointers here.
        const auto found = stationLocator(c.local ? &*c.local : nullptr, c.remote ? &*c.remote : nullptr);
        EXPECT_EQ(found ? std::optional<QString>(found->code()) : std::nullopt, c.expected);
    }
}
