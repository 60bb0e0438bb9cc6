#pragma once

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
#include "ui/map/MapView.h"
#include "ui/map/MapWindows.h"

#include <QDateTime>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

inline int countPixels(const QImage &image, bool (*test)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y));
    return n;
}

inline QImage render(MapView &view)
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
        environment.zeroPortPicksAFreeOne = true;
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
        controls.port = QStringLiteral("0"); // a free port, read back below
        app->setControls(controls);
        app->start();
        ASSERT_TRUE(app->lastStartSucceeded());
        port = app->reception().listeningPort();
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

} // namespace quorvel::test
