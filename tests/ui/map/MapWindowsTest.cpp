// The path and area maps: what they show for a station, in which language, across the date
// line, and which windows are kept.

#include "MapWindowsFixture.h"
#include "ui/map/MapWindow.h"
#include "ui/map/WebMercator.h"

#include <QFile>
#include <QLabel>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// The bounds are strict: blue above 200, red below 90, green from 81 to 169. A pixel blended half
// and half with white has red of at least 127 and drops out, so the soft edges of the line are not
// counted.
bool isPathBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 90 && qGreen(pixel) > 80 && qGreen(pixel) < 170;
}

} // namespace

TEST_F(MapWindowsTest, PathMapUsesTheStationLocatorOfTheMomentAndTitlesThePath)
{
    makeApp();
    startAs("DL1ABC", "JN58");
    // One minute lies between the ages used below: a report aged 10 still counts, one aged 61 does
    // not.
    app->table().setReportAge(std::chrono::minutes(1)); // one minute
    // All three stations announce JN58 themselves. That is the locator a title falls back to when
    // the reported one is not used.
    hear("CQ DL2XYZ JN58");
    hear("CQ YU1AA JN58");
    hear("CQ DL3OLD JN58");

    struct Case {
        const char *name;
        const char *call;
        const char *remoteLocator; // empty: no report
        int remoteAge;
        const char *title;
    };
    // JN58TD lies inside JN58 and refines it, so it is used while fresh. KN05BX lies in another
    // square, so the announced JN58 stays. Keep the YU1AA case last: the checks right after the
    // loop read the window it leaves open.
    const Case cases[] = {
        {"finer remote locator within the report age", "DL2XYZ", "JN58TD", 10, "DL1ABC (JN58) → DL2XYZ (JN58TD)"},
        {"remote locator older than the report age", "DL3OLD", "JN58TD", 61, "DL1ABC (JN58) → DL3OLD (JN58) · ≈ 0 km"},
        {"remote locator elsewhere", "YU1AA", "KN05BX", 10, "DL1ABC (JN58) → YU1AA (JN58) · ≈ 0 km"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reportedBy(c.call, c.remoteLocator, c.remoteAge);
        windows->openPathMap(station(c.call));
        ASSERT_TRUE(windows->pathWindow());
        // Only the start is compared, because the title goes on with the distance, which the first
        // case does not spell out.
        EXPECT_TRUE(windows->pathWindow()->windowTitle().startsWith(QString::fromUtf8(c.title)))
            << windows->pathWindow()->windowTitle().toStdString();
    }

    // The same square twice: nothing after the distance, and no long path.
    EXPECT_TRUE(windows->pathWindow()->windowTitle().endsWith(QStringLiteral(" km")));
    // Both ends are the centre of JN58 here, so the path has no length and there is no long way
    // round to describe.
    EXPECT_EQ(windows->pathWindow()->footer(), nullptr);

    // The report from the first case still counts, so the finer locator is used again without
    // another call of reportedBy.
    windows->openPathMap(station("DL2XYZ"));
    // The reference belongs to the window that is open now. A path opened later replaces that
    // window, so do not use the reference beyond that point.
    const MapView &view = windows->pathWindow()->view();
    ASSERT_EQ(view.markers().size(), 2);
    EXPECT_EQ(view.markers()[0].title, QStringLiteral("DL1ABC · JN58"));
    EXPECT_EQ(view.markers()[1].title, QStringLiteral("DL2XYZ · JN58TD"));
    // JN58TD has its centre near 48.146° N, 11.625° E, while plain JN58 has it at 48.5° N, 11° E.
    // A marker placed by the coarse square would therefore fail the two position checks.
    const auto jn58td = Maidenhead::parse(u"JN58TD");
    EXPECT_DOUBLE_EQ(view.markers()[1].position.latitude, jn58td->latitude()) << "drawn at the JN58TD centre";
    EXPECT_DOUBLE_EQ(view.markers()[1].position.longitude, jn58td->longitude());

    EXPECT_EQ(windows->pathWindow()->view().width(), 820);
    EXPECT_EQ(windows->pathWindow()->view().height(), 540);
    EXPECT_EQ(windows->pathWindow()->minimumSize(), QSize(520, 320));

    // A station the core does not know has no locator: nothing opens.
    MapWindow *before = windows->pathWindow();
    windows->openPathMap(station("K1ABC"));
    // The same pointer as before means the DL2XYZ window was neither replaced nor dropped by the
    // request that failed.
    EXPECT_EQ(windows->pathWindow(), before);
}

TEST_F(MapWindowsTest, MarkersAndLongPathSpeakTheInterfaceLanguage)
{
    makeApp();
    startAs("DL1ABC", "JO62QM");
    hear("CQ K1ABC FN42");

    const struct {
        bool english;
        const char *subtitle;
        const char *longPath;
        const char *mapName;
    } languages[] = {{false, "Mitte des Locatorfelds", "Langer Weg: ", "Karte"},
                     {true, "Locator square centre", "Long path: ", "Map"}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.english ? "English" : "German");
        // The language is a global switch and has to be set before the window is opened. Each turn
        // opens the path anew, so this covers texts made at opening, not a change of language
        // under an open window.
        UIStrings::setEnglish(language.english);
        windows->openPathMap(station("K1ABC"));
        MapWindow *window = windows->pathWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        for (const MapView::Marker &marker : window->view().markers())
            EXPECT_EQ(marker.subtitle, QString::fromUtf8(language.subtitle));
        ASSERT_TRUE(window->footer());
        EXPECT_TRUE(window->footer()->text().startsWith(QString::fromUtf8(language.longPath)));
        EXPECT_FALSE(window->footer()->accessibleName().isEmpty());
        EXPECT_EQ(window->view().accessibleName(), QString::fromUtf8(language.mapName));
        // The description has to carry call and locator in the same form as a marker title, so
        // that the map can be understood without seeing it.
        EXPECT_TRUE(window->view().accessibleDescription().contains(QStringLiteral("K1ABC · FN42")));
    }
}

TEST_F(MapWindowsTest, NothingOpensWithoutAnOwnLocator)
{
    makeApp();
    // Only the own locator is missing. The other station announces FN42, so its end of the path
    // would be known.
    startAs("DL1ABC", "");
    hear("CQ K1ABC FN42");
    windows->openPathMap(station("K1ABC"));
    EXPECT_EQ(windows->pathWindow(), nullptr);
}

TEST_F(MapWindowsTest, APathAcrossTheDateLineIsOneArcOnTheScreen)
{
    // In the first case the square centres lie at 139° E and 157° W. Subtracting the longitudes
    // plainly gives 296°, but across the date line they are only 64° apart, and that is the arc
    // the map has to show.
    const struct {
        const char *name;
        const char *own;
        const char *message;
        const char *call;
    } cases[] = {
        {"Tokyo to Hawaii", "PM95", "CQ KH6AB BL11", "KH6AB"},
        {"New Zealand to Alaska", "RF80", "CQ KL7AB BP51", "KL7AB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeApp();
        startAs("JA1ABC", c.own);
        hear(c.message);
        windows->openPathMap(station(c.call));
        ASSERT_TRUE(windows->pathWindow());
        MapView &view = windows->pathWindow()->view();
        // The steps below compare image pixels with widget coordinates one to one, so the image
        // needs one pixel for each widget unit.
        const QImage image = render(view);

        // Every blue pixel of the path, and how far it reaches.
        QList<QPoint> blue;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isPathBlue(image.pixel(x, y)))
                    blue.append({x, y});
        // This has to come before the margin checks. With no blue pixel at all, left would stay at
        // the image width and right at 0, and both checks would pass on an empty map.
        ASSERT_GT(blue.size(), 200);
        int left = image.width(), right = 0;
        for (const QPoint &p : blue) {
            left = std::min(left, p.x());
            right = std::max(right, p.x());
        }
        EXPECT_GT(left, 40) << "no line across the whole map";
        EXPECT_LT(right, image.width() - 40) << "no line across the whole map";

        // The line runs from one marker to the other without a gap: flood the blue pixels from
        // the own end. A marker's label may cover the line next to its point.
        constexpr double kLabelReach = 45;
        // Both ends are converted by the view itself. The far point must fall in the same copy of
        // the world as the drawn arc, or the flood could not end near it.
        const QPointF own = view.toWidget(WebMercator::project(view.markers()[0].position));
        const QPointF far = view.toWidget(WebMercator::project(view.markers()[1].position));
        QSet<QPoint> seen;
        QList<QPoint> todo;
        // The flood starts from every blue pixel within 45 pixels of the own end, not from a
        // single one, so a label that cuts the line there cannot stop it.
        for (const QPoint &p : blue)
            if (QLineF(p, own).length() < kLabelReach) {
                todo.append(p);
                seen.insert(p);
            }
        ASSERT_FALSE(todo.isEmpty()) << "the path does not start at the own marker";
        const QSet<QPoint> all(blue.cbegin(), blue.cend());
        // A pixel enters seen when it is queued, so none is queued twice and the loop ends.
        // Diagonal neighbours count as connected, and points outside the image need no check
        // because they are not in the set of blue pixels.
        while (!todo.isEmpty()) {
            const QPoint p = todo.takeLast();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const QPoint q = p + QPoint(dx, dy);
                    if (all.contains(q) && !seen.contains(q)) {
                        seen.insert(q);
                        todo.append(q);
                    }
                }
        }
        bool reachesFar = false;
        for (const QPoint &p : seen)
            reachesFar = reachesFar || QLineF(p, far).length() < kLabelReach;
        EXPECT_TRUE(reachesFar) << "the path breaks before the station";
        // Integer arithmetic: of 500 blue pixels more than 450 must be connected. The remainder
        // leaves room for small islands of the same colour.
        EXPECT_GT(seen.size(), blue.size() * 9 / 10) << "the path is in pieces";
    }
}

TEST_F(MapWindowsTest, AreaMapShowsTheEntityCentreOrNothing)
{
    // A country file in which Austria has no usable centre (a latitude beyond 90°).
    QStringList filler;
    // Adds the prefixes QQ0 to QQ299 and then 101 entries with a leading equals sign, which marks
    // a full call in this format. They only give the file bulk; no check below looks at them.
    for (int i = 0; i < 300; ++i)
        filler.append(QStringLiteral("QQ%1").arg(i));
    for (int i = 0; i < 101; ++i)
        filler.append(QStringLiteral("=QQ%1Q").arg(i));
    // This format counts longitude positive to the west, so -10.00 for Germany means 10° E, as the
    // marker check below expects.
    const QString cty = QStringLiteral(
        "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL;\n"
        "Austria: 15: 28: EU: 95.00: -13.33: -1.0: OE:\n    OE;\n"
        "Market Reef: 15: 18: EU: 60.00: -19.00: -2.0: OJ0:\n    OJ0;\n"
        "Filler Land: 1: 1: EU: 0.00: 0.00: 0.0: QQ:\n    ") + filler.join(u',') + QStringLiteral(";\n");
    const QString ctyFile = dir.path() + "/sample-cty.dat";
    QFile file(ctyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cty.toUtf8());
    // Closing flushes the buffered text, so the program finds the whole file when it opens it by
    // path.
    file.close();
    AppEnvironment environment;
    environment.dxccSources.bundledCty = ctyFile;
    makeApp(environment);

    // The two refusals come before the first map that opens. Afterwards the pointer would no
    // longer be null and could not show that nothing was made.
    windows->openAreaMap(entityOf("OE1XYZ"));
    EXPECT_EQ(windows->areaMapWindow(), nullptr) << "the prefix has no area centre";
    windows->openAreaMap(entityOf("XX9XYZ"));
    EXPECT_EQ(windows->areaMapWindow(), nullptr) << "no entity, no area";

    windows->openAreaMap(entityOf("DL2XYZ"));
    ASSERT_TRUE(windows->areaMapWindow());
    MapWindow *germany = windows->areaMapWindow();
    EXPECT_EQ(germany->windowTitle(), QStringLiteral("Fed. Rep. of Germany"));
    ASSERT_EQ(germany->view().markers().size(), 1);
    EXPECT_EQ(germany->view().markers()[0].title, QStringLiteral("Fed. Rep. of Germany"));
    EXPECT_EQ(germany->view().markers()[0].position, (GeoPoint{51, 10}));
    // 1000 km from the top of the map to the bottom, its shorter side.
    const double metres = germany->view().height() / germany->view().scale() / WebMercator::unitsPerMeter(51);
    // Height divided by scale gives map units, and dividing by the units per metre gives metres.
    // Mercator stretches lengths by about 1.59 at 51° of latitude, so the factor must be taken at
    // the centre of the map.
    EXPECT_NEAR(metres, 1000000, 1000);

    windows->openAreaMap(entityOf("OJ0X"));
    ASSERT_TRUE(windows->areaMapWindow());
    EXPECT_EQ(windows->areaMapWindow()->windowTitle(), QStringLiteral("Market Reef"));
    // The file says 60.00 for this entity, so the finer latitude shows that a position held by the
    // program goes before the one in the file.
    EXPECT_NEAR(windows->areaMapWindow()->view().markers()[0].position.latitude, 60.301008, 1e-9);
}

TEST_F(MapWindowsTest, OneWindowOfEachKindKeptWhenClosed)
{
    makeApp();
    startAs("DL1ABC", "JO62QM");
    hear("CQ K1ABC FN42");
    hear("CQ DL2XYZ JN58");

    windows->openPathMap(station("K1ABC"));
    // A QPointer turns null when the window is destroyed, whereas a plain pointer would dangle and
    // could not be tested.
    QPointer<MapWindow> first = windows->pathWindow();
    ASSERT_TRUE(first);
    windows->openPathMap(station("DL2XYZ"));
    // Deferred deletions wait for the event loop, which does not run here. Without this call the
    // replaced window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the second path map replaces the first";
    ASSERT_TRUE(windows->pathWindow());
    EXPECT_TRUE(windows->pathWindow()->windowTitle().contains(QStringLiteral("DL2XYZ")));

    windows->openAreaMap(entityOf("K1ABC"));
    ASSERT_TRUE(windows->areaMapWindow());
    EXPECT_TRUE(windows->pathWindow()->isVisible());
    EXPECT_TRUE(windows->areaMapWindow()->isVisible()) << "a path map and an area map side by side";

    windows->pathWindow()->close();
    // Delivers a deletion that closing might have queued. Otherwise a window about to be destroyed
    // would still pass as kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(windows->pathWindow()) << "kept when closed";
    EXPECT_FALSE(windows->pathWindow()->isVisible());
}
