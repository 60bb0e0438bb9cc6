// The map windows against a real application core: decodes over UDP on loopback, reception
// reports as the live feed hands them over, the shipped DXCC data, and online tiles from an
// HTTPS server on loopback whose throw-away authority is trusted through the extra-CA option.

#include "AppHarness.h"
#include "app/App.h"
#include "common/Preferences.h"
#include "common/UIStrings.h"
#include "support/DatagramBuilder.h"
#include "support/EventLoop.h"
#include "support/FakeClock.h"
#include "support/LoopbackSocket.h"
#include "support/MuteServer.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "ui/map/MapTexts.h"
#include "ui/map/MapTiles.h"
#include "ui/map/MapView.h"
#include "ui/map/MapWindow.h"
#include "ui/map/MapWindows.h"
#include "ui/map/WebMercator.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

const QColor kTileColour(255, 0, 255);

bool isPathBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 90 && qGreen(pixel) > 80 && qGreen(pixel) < 170;
}

bool isTileColour(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) < 40 && qBlue(pixel) > 230;
}

bool isLandColour(QRgb pixel)
{
    return qAbs(qRed(pixel) - 0xf2) < 6 && qAbs(qGreen(pixel) - 0xef) < 6 && qAbs(qBlue(pixel) - 0xe6) < 6;
}

int countPixels(const QImage &image, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

QByteArray tilePng()
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(kTileColour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QImage render(MapView &view)
{
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class MapWindowsTest : public ::testing::Test {
protected:
    MapWindowsTest()
    {
        preferences.setText("mapTileURL", QString()); // the outline alone unless a test serves tiles
        UIStrings::setEnglish(true);
    }

    ~MapWindowsTest() override
    {
        windows.reset();
        UIStrings::setEnglish(true);
    }

    void makeApp(AppEnvironment environment = {})
    {
        windows.reset();
        app.reset();
        app = std::make_unique<App>(preferences, offlineEnvironment(dir.path() + "/data", std::move(environment)), clock);
        app->launch();
        makeWindows();
    }

    void makeWindows()
    {
        windows.reset();
        windows = std::make_unique<MapWindows>(*app, app->table(), preferences, dir.path() + "/tiles", clock);
    }

    void startAs(const QString &call, const QString &ownLocator)
    {
        app->setOwnLocatorText(ownLocator);
        app->changeOwnLocator();
        SettingsControls controls;
        controls.call = call;
        port = LoopbackSocket::freePort();
        controls.port = QString::number(port);
        app->setControls(controls);
        app->start();
        ASSERT_TRUE(app->lastStartSucceeded());
        send(statusDatagram(14074000, "FT8"));
    }

    void send(const QByteArray &datagram)
    {
        QSignalSpy read(&app->reception(), &Reception::datagramRead);
        ASSERT_TRUE(wsjtx.sendTo(datagram, "127.0.0.1", port));
        ASSERT_TRUE(waitUntil([&] { return read.count() > 0; })) << "datagram not read";
    }

    // A decode of the station's message, stamped now.
    void hear(const QString &message)
    {
        send(decodeDatagram({.timeMillis = millisOfDay(clock.now()), .snr = -10, .message = message}));
    }

    // A reception report of us by the station, with its locator.
    void reportedBy(const QString &call, const QString &locator, int ageSeconds)
    {
        app->feed().readSpot(spotPayload(QJsonObject{{"sc", app->activeCall()}, {"rc", call}, {"b", "20m"}, {"md", "FT8"},
                                  {"t_tx", secondsSinceEpoch(clock.now()) - ageSeconds}, {"rp", -7}, {"rl", locator}}));
    }

    static Key station(const QString &call) { return Key{call, "20m", "FT8"}; }

    // What a row of the station carries: its entity, or else its CTY.DAT area.
    StationDX entityOf(const QString &call)
    {
        StationDX dx{app->dxcc().resolve(call), std::nullopt};
        if (!dx.dx)
            dx.area = app->dxcc().provisionalArea(call);
        return dx;
    }

    QTemporaryDir dir;
    // Noon in Europe, so the maps of European stations are in daylight.
    FakeClock clock{timestampFromMillis(QDateTime::fromString("2026-06-21T12:00:00Z", Qt::ISODate).toMSecsSinceEpoch())};
    Preferences preferences{dir.path() + "/preferences.json"};
    std::unique_ptr<App> app;
    std::unique_ptr<MapWindows> windows;
    LoopbackSocket wsjtx;
    quint16 port = 0;
};

} // namespace

TEST_F(MapWindowsTest, PathMapUsesTheStationLocatorOfTheMomentAndTitlesThePath)
{
    makeApp();
    startAs("DL1ABC", "JN58");
    app->table().setReportAge(std::chrono::minutes(1)); // one minute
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
        EXPECT_TRUE(windows->pathWindow()->windowTitle().startsWith(QString::fromUtf8(c.title)))
            << windows->pathWindow()->windowTitle().toStdString();
    }

    // The same square twice: nothing after the distance, and no long path.
    EXPECT_TRUE(windows->pathWindow()->windowTitle().endsWith(QStringLiteral(" km")));
    EXPECT_EQ(windows->pathWindow()->footer(), nullptr);

    windows->openPathMap(station("DL2XYZ"));
    const MapView &view = windows->pathWindow()->view();
    ASSERT_EQ(view.markers().size(), 2);
    EXPECT_EQ(view.markers()[0].title, QStringLiteral("DL1ABC · JN58"));
    EXPECT_EQ(view.markers()[1].title, QStringLiteral("DL2XYZ · JN58TD"));
    const auto jn58td = Maidenhead::parse(u"JN58TD");
    EXPECT_DOUBLE_EQ(view.markers()[1].position.latitude, jn58td->latitude()) << "drawn at the JN58TD centre";
    EXPECT_DOUBLE_EQ(view.markers()[1].position.longitude, jn58td->longitude());

    EXPECT_EQ(windows->pathWindow()->view().width(), 820);
    EXPECT_EQ(windows->pathWindow()->view().height(), 540);
    EXPECT_EQ(windows->pathWindow()->minimumSize(), QSize(520, 320));

    // A station the core does not know has no locator: nothing opens.
    MapWindow *before = windows->pathWindow();
    windows->openPathMap(station("K1ABC"));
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
        EXPECT_TRUE(window->view().accessibleDescription().contains(QStringLiteral("K1ABC · FN42")));
    }
}

TEST_F(MapWindowsTest, NothingOpensWithoutAnOwnLocator)
{
    makeApp();
    startAs("DL1ABC", "");
    hear("CQ K1ABC FN42");
    windows->openPathMap(station("K1ABC"));
    EXPECT_EQ(windows->pathWindow(), nullptr);
}

TEST_F(MapWindowsTest, APathAcrossTheDateLineIsOneArcOnTheScreen)
{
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
        const QImage image = render(view);

        // Every blue pixel of the path, and how far it reaches.
        QList<QPoint> blue;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isPathBlue(image.pixel(x, y)))
                    blue.append({x, y});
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
        const QPointF own = view.toWidget(WebMercator::project(view.markers()[0].position));
        const QPointF far = view.toWidget(WebMercator::project(view.markers()[1].position));
        QSet<QPoint> seen;
        QList<QPoint> todo;
        for (const QPoint &p : blue)
            if (QLineF(p, own).length() < kLabelReach) {
                todo.append(p);
                seen.insert(p);
            }
        ASSERT_FALSE(todo.isEmpty()) << "the path does not start at the own marker";
        const QSet<QPoint> all(blue.cbegin(), blue.cend());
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
        EXPECT_GT(seen.size(), blue.size() * 9 / 10) << "the path is in pieces";
    }
}

TEST_F(MapWindowsTest, AreaMapShowsTheEntityCentreOrNothing)
{
    // A country file in which Austria has no usable centre (a latitude beyond 90°).
    QStringList filler;
    for (int i = 0; i < 300; ++i)
        filler.append(QStringLiteral("QQ%1").arg(i));
    for (int i = 0; i < 101; ++i)
        filler.append(QStringLiteral("=QQ%1Q").arg(i));
    const QString cty = QStringLiteral(
        "Fed. Rep. of Germany: 14: 28: EU: 51.00: -10.00: -1.0: DL:\n    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL;\n"
        "Austria: 15: 28: EU: 95.00: -13.33: -1.0: OE:\n    OE;\n"
        "Market Reef: 15: 18: EU: 60.00: -19.00: -2.0: OJ0:\n    OJ0;\n"
        "Filler Land: 1: 1: EU: 0.00: 0.00: 0.0: QQ:\n    ") + filler.join(u',') + QStringLiteral(";\n");
    const QString ctyFile = dir.path() + "/sample-cty.dat";
    QFile file(ctyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cty.toUtf8());
    file.close();
    AppEnvironment environment;
    environment.dxccSources.bundledCty = ctyFile;
    makeApp(environment);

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
    EXPECT_NEAR(metres, 1000000, 1000);

    windows->openAreaMap(entityOf("OJ0X"));
    ASSERT_TRUE(windows->areaMapWindow());
    EXPECT_EQ(windows->areaMapWindow()->windowTitle(), QStringLiteral("Market Reef"));
    EXPECT_NEAR(windows->areaMapWindow()->view().markers()[0].position.latitude, 60.301008, 1e-9);
}

TEST_F(MapWindowsTest, OneWindowOfEachKindKeptWhenClosed)
{
    makeApp();
    startAs("DL1ABC", "JO62QM");
    hear("CQ K1ABC FN42");
    hear("CQ DL2XYZ JN58");

    windows->openPathMap(station("K1ABC"));
    QPointer<MapWindow> first = windows->pathWindow();
    ASSERT_TRUE(first);
    windows->openPathMap(station("DL2XYZ"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the second path map replaces the first";
    ASSERT_TRUE(windows->pathWindow());
    EXPECT_TRUE(windows->pathWindow()->windowTitle().contains(QStringLiteral("DL2XYZ")));

    windows->openAreaMap(entityOf("K1ABC"));
    ASSERT_TRUE(windows->areaMapWindow());
    EXPECT_TRUE(windows->pathWindow()->isVisible());
    EXPECT_TRUE(windows->areaMapWindow()->isVisible()) << "a path map and an area map side by side";

    windows->pathWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(windows->pathWindow()) << "kept when closed";
    EXPECT_FALSE(windows->pathWindow()->isVisible());
}

TEST_F(MapWindowsTest, TilesAreDrawnCachedAndNeverAwaited)
{
    TestCertificates certificates;
    TestHttpsServer server(certificates);
    const QByteArray png = tilePng();
    QStringList paths;
    for (int z = 0; z <= 6; ++z)
        for (int x = 0; x < (1 << z); ++x)
            for (int y = 0; y < (1 << z); ++y) {
                const QString path = QStringLiteral("/%1/%2/%3.png").arg(z).arg(x).arg(y);
                server.setResponse(path, {200, "image/png", png});
                paths.append(path);
            }
    const auto totalRequests = [&] {
        int n = 0;
        for (const QString &path : paths)
            n += server.requests(path);
        return n;
    };
    preferences.setText("mapTileURL", QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.port()));
    AppEnvironment environment;
    environment.extraAuthorities = {certificates.caFile()};
    makeApp(environment);

    windows->openAreaMap(entityOf("DL2XYZ"));
    ASSERT_TRUE(windows->areaMapWindow());
    MapView *view = &windows->areaMapWindow()->view();
    render(*view);
    // Every tile in view, under the outline's lines and the marker.
    const auto covered = [&view] {
        render(*view);
        QCoreApplication::processEvents();
        return countPixels(render(*view), isTileColour) > view->width() * view->height() * 8 / 10;
    };
    ASSERT_TRUE(waitUntil(covered)) << "no tiles drawn";
    EXPECT_TRUE(view->drewTiles());
    // The tiles at the edges may still be on their way.
    ASSERT_TRUE(waitUntil([&] {
        const int before = totalRequests();
        runEventLoop(150ms);
        render(*view);
        return totalRequests() == before;
    }));
    const QLabel *attribution = view->findChild<QLabel *>();
    ASSERT_TRUE(attribution);
    EXPECT_TRUE(waitUntil([&] { return attribution->isVisible(); }));
    EXPECT_EQ(attribution->text(), QStringLiteral("© OpenStreetMap contributors"));
    const int requested = totalRequests();
    EXPECT_GT(requested, 0);
    QString head;
    for (const QString &path : paths)
        if (server.requests(path) > 0)
            head = QString::fromLatin1(server.lastRequestHead(path));
    EXPECT_TRUE(head.contains(QStringLiteral("User-Agent: Quorvel/"), Qt::CaseInsensitive)) << head.toStdString();

    // A second opening, by a fresh owner as after a restart: everything comes from the disk.
    makeWindows();
    windows->openAreaMap(entityOf("DL2XYZ"));
    view = &windows->areaMapWindow()->view();
    ASSERT_TRUE(waitUntil(covered));
    runEventLoop(200ms);
    EXPECT_EQ(totalRequests(), requested) << "the second opening asked the server again";
}

TEST_F(MapWindowsTest, WithoutTheTileServerTheOutlineShowsAtOnce)
{
    TestCertificates certificates;
    quint16 closedPort = 0;
    {
        TestHttpsServer gone(certificates);
        closedPort = gone.port();
    }
    preferences.setText("mapTileURL", QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(closedPort));
    AppEnvironment environment;
    environment.extraAuthorities = {certificates.caFile()};
    makeApp(environment);

    windows->openAreaMap(entityOf("DL2XYZ"));
    ASSERT_TRUE(windows->areaMapWindow());
    EXPECT_TRUE(windows->areaMapWindow()->isVisible()) << "open before any answer";
    MapView &view = windows->areaMapWindow()->view();
    EXPECT_GT(countPixels(render(view), isLandColour), 10000) << "the outline is there at once";

    runEventLoop(500ms);
    const QImage later = render(view);
    EXPECT_GT(countPixels(later, isLandColour), 10000);
    EXPECT_EQ(countPixels(later, isTileColour), 0);
    EXPECT_FALSE(view.drewTiles());
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox *>(widget), nullptr) << "no error dialog";
}

TEST_F(MapWindowsTest, OnlyAnHttpsTileAddressIsUsedAndARefusedOneSaysSo)
{
    EXPECT_TRUE(MapTiles::acceptsAddress(QStringLiteral("https://tile.openstreetmap.org/{z}/{x}/{y}.png")));
    EXPECT_TRUE(MapTiles::acceptsAddress(QStringLiteral(" HTTPS://tiles.example.org:8443/{z}/{x}/{y}.png ")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("http://tile.openstreetmap.org/{z}/{x}/{y}.png")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("ftp://tiles.example.org/{z}/{x}/{y}.png")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("https:///{z}/{x}/{y}.png")));

    MuteServer plain; // would see the connection of a plain-text tile request
    preferences.setText("mapTileURL", QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(plain.port()));
    makeApp();
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "German");
        UIStrings::setEnglish(english);
        windows->openAreaMap(entityOf("DL2XYZ"));
        ASSERT_TRUE(windows->areaMapWindow());
        const QLabel *notice = windows->areaMapWindow()->notice();
        ASSERT_TRUE(notice) << "the refusal is said, not silent";
        EXPECT_EQ(notice->text(), MapTexts::tilesRefused());
        EXPECT_TRUE(notice->text().contains(QStringLiteral("https://")));
        EXPECT_EQ(notice->accessibleName(), MapTexts::noticeName());
        EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        render(windows->areaMapWindow()->view());
    }
    runEventLoop(300ms);
    EXPECT_EQ(plain.accepted(), 0) << "nothing fetched in clear text";
    EXPECT_FALSE(windows->areaMapWindow()->view().drewTiles());

    // An https address and an empty one (tiles off by choice) say nothing.
    for (const QString &url : {QStringLiteral("https://127.0.0.1:1/{z}/{x}/{y}.png"), QString()}) {
        preferences.setText("mapTileURL", url);
        windows->openAreaMap(entityOf("DL2XYZ"));
        EXPECT_FALSE(windows->areaMapWindow()->notice()) << url.toStdString();
    }
}
