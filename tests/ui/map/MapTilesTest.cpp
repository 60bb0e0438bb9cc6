// Online tiles under the outline: drawn, cached and never awaited, the outline alone without a
// tile server, and only an HTTPS tile address.

#include "MapWindowsFixture.h"
#include "support/MuteServer.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "ui/map/MapTexts.h"
#include "ui/map/MapTiles.h"
#include "ui/map/MapWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMessageBox>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Magenta is far from the outline's land colour, so counting it tells tiles from the outline in a
// rendered image.
const QColor kTileColour(255, 0, 255);

bool isTileColour(QRgb pixel)
{
    // Ranges rather than equality, so that pixels altered slightly by scaling or blending still
    // count as tile.
    return qRed(pixel) > 230 && qGreen(pixel) < 40 && qBlue(pixel) > 230;
}

bool isLandColour(QRgb pixel)
{
    // The land colour is f2efe6; a margin of less than 6 in each channel lets small rendering
    // differences pass but keeps magenta out, whose green is 0.
    return qAbs(qRed(pixel) - 0xf2) < 6 && qAbs(qGreen(pixel) - 0xef) < 6 && qAbs(qBlue(pixel) - 0xe6) < 6;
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

} // namespace

TEST_F(MapWindowsTest, TilesAreDrawnCachedAndNeverAwaited)
{
    TestCertificates certificates;
    TestHttpsServer server(certificates);
    const QByteArray png = tilePng();
    QStringList paths;
    // Zoom z has 4^z tiles, so levels 0 to 6 come to 5461 paths. The view may pick any of these
    // levels for its window size and still get an answer.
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
    // The fixture clears the tile address, so this test has to set its own, and only now is the
    // server's port known. The certificate authority passed below makes the app accept the
    // loopback server.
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
        // Drawing is what makes the view ask for missing tiles, and processing events lets the
        // replies arrive, so each poll draws, handles events and draws again to count. The 80
        // percent limit leaves room for lines and the marker.
        render(*view);
        QCoreApplication::processEvents();
        return countPixels(render(*view), isTileColour) > view->width() * view->height() * 8 / 10;
    };
    ASSERT_TRUE(waitUntil(covered)) << "no tiles drawn";
    EXPECT_TRUE(view->drewTiles());
    // The tiles at the edges may still be on their way; a reply ends after the server counted it.
    const auto settled = [&] {
        // A new drawing may ask for further tiles, so idleness is checked after it. Taking the
        // request count earlier would let late requests spoil the comparison at the end.
        render(*view);
        return view->tiles()->idle();
    };
    ASSERT_TRUE(waitUntil(settled));
    const QLabel *attribution = view->findChild<QLabel *>();
    ASSERT_TRUE(attribution);
    EXPECT_TRUE(waitUntil([&] { return attribution->isVisible(); }));
    EXPECT_EQ(attribution->text(), QStringLiteral("© OpenStreetMap contributors"));
    const int requested = totalRequests();
    EXPECT_GT(requested, 0);
    // Whichever requested tile comes last in the list supplies the header; one is enough to see
    // how the app introduces itself.
    QString head;
    for (const QString &path : paths)
        if (server.requests(path) > 0)
            head = QString::fromLatin1(server.lastRequestHead(path));
    EXPECT_TRUE(head.contains(QStringLiteral("User-Agent: Quorvel/"), Qt::CaseInsensitive)) << head.toStdString();

    // A second opening, by a fresh owner as after a restart: everything comes from the disk.
    makeWindows();
    // The new MapWindows uses the same tile directory as the one before, so the tiles can come
    // from disk although nothing is left in its memory.
    windows->openAreaMap(entityOf("DL2XYZ"));
    // covered and settled hold this pointer by reference, so assigning it turns both to the new
    // window. Without it they would use a view that is already destroyed.
    view = &windows->areaMapWindow()->view();
    ASSERT_TRUE(waitUntil(covered));
    ASSERT_TRUE(waitUntil(settled));
    // The count must be exactly equal: a single tile missing from the disk cache would raise it.
    EXPECT_EQ(totalRequests(), requested) << "the second opening asked the server again";
}

TEST_F(MapWindowsTest, WithoutTheTileServerTheOutlineShowsAtOnce)
{
    TestCertificates certificates;
    quint16 closedPort = 0;
    {
        // The server lives only in this block. Its port was free a moment ago and nobody listens
        // on it afterwards, so connections are refused quickly instead of running into a timeout.
        TestHttpsServer gone(certificates);
        closedPort = gone.port();
    }
    preferences.setText("mapTileURL", QStringLiteral("https://127.0.0.1:%1/{z}/{x}/{y}.png").arg(closedPort));
    AppEnvironment environment;
    environment.extraAuthorities = {certificates.caFile()};
    makeApp(environment);

    windows->openAreaMap(entityOf("DL2XYZ"));
    ASSERT_TRUE(windows->areaMapWindow());
    // No events are processed between opening and this check, so a window that waited for the
    // network would still be hidden.
    EXPECT_TRUE(windows->areaMapWindow()->isVisible()) << "open before any answer";
    MapView &view = windows->areaMapWindow()->view();
    EXPECT_GT(countPixels(render(view), isLandColour), 10000) << "the outline is there at once";

    // Waiting for the pause makes sure the failure has really been handled before the checks that
    // it left the outline intact and raised no dialog.
    ASSERT_TRUE(waitUntil([&] { return view.tiles()->paused(); })) << "the refused connection pauses fetching";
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
    // Blanks around the address and an upper-case scheme are accepted, and so is an explicit port.
    // The last address below has the right scheme but no host and is refused.
    EXPECT_TRUE(MapTiles::acceptsAddress(QStringLiteral(" HTTPS://tiles.example.org:8443/{z}/{x}/{y}.png ")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("http://tile.openstreetmap.org/{z}/{x}/{y}.png")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("ftp://tiles.example.org/{z}/{x}/{y}.png")));
    EXPECT_FALSE(MapTiles::acceptsAddress(QStringLiteral("https:///{z}/{x}/{y}.png")));

    MuteServer plain; // would see the connection of a plain-text tile request
    preferences.setText("mapTileURL", QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(plain.port()));
    makeApp();
    for (const bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "German");
        // The language is set before opening, because the notice must appear in the language in
        // force at that moment.
        UIStrings::setEnglish(english);
        windows->openAreaMap(entityOf("DL2XYZ"));
        ASSERT_TRUE(windows->areaMapWindow());
        const QLabel *notice = windows->areaMapWindow()->notice();
        ASSERT_TRUE(notice) << "the refusal is said, not silent";
        EXPECT_EQ(notice->text(), MapTexts::tilesRefused());
        EXPECT_TRUE(notice->text().contains(QStringLiteral("https://")));
        EXPECT_EQ(notice->accessibleName(), MapTexts::noticeName());
        EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        // Drawing is what would trigger tile requests, so the view has to be drawn for the later
        // count of zero to mean anything.
        render(windows->areaMapWindow()->view());
    }
    // A connection that must not happen cannot be waited for, so the loop runs for a fixed time in
    // which one would have arrived.
    runEventLoop(300ms);
    EXPECT_EQ(plain.accepted(), 0) << "nothing fetched in clear text";
    EXPECT_FALSE(windows->areaMapWindow()->view().drewTiles());

    // An https address and an empty one (tiles off by choice) say nothing.
    for (const QString &url : {QStringLiteral("https://127.0.0.1:1/{z}/{x}/{y}.png"), QString()}) {
        // The app is not rebuilt here: opening the map again is enough to pick up the changed
        // address and drop the old notice.
        preferences.setText("mapTileURL", url);
        windows->openAreaMap(entityOf("DL2XYZ"));
        EXPECT_FALSE(windows->areaMapWindow()->notice()) << url.toStdString();
    }
}
