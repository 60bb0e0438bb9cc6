// The maps: reading the shipped world outline, one frame of a map being panned at the window's
// size, and opening a path map (window, data and first paint) on the offscreen platform.

#include "AppHarness.h"
#include "app/App.h"
#include "common/Preferences.h"
#include "ui/map/GreatCircle.h"
#include "ui/map/MapView.h"
#include "ui/map/MapWindow.h"
#include "ui/map/MapWindows.h"
#include "ui/map/ReachMapWindow.h"
#include "ui/map/VisibleBox.h"
#include "ui/map/WebMercator.h"
#include "ui/map/WorldOutline.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

void loadOutline(benchmark::State &state)
{
    for (auto _ : state) {
        QFile file(":/map/world-50m.bin");
        file.open(QIODevice::ReadOnly);
        auto outline = WorldOutline::read(file.readAll());
        benchmark::DoNotOptimize(outline);
    }
}
BENCHMARK(loadOutline)->Unit(benchmark::kMillisecond);

// One frame while dragging, at 820 × 540: range 0 shows the whole world (every outline point in
// view), range 1 a transatlantic path as the path map opens it.
void panFrame(benchmark::State &state)
{
    const GeoPoint own{52.5, 13.4}, far{42.5, -71.0};
    MapView view(WorldOutline::shipped(), nullptr, SystemClock::instance());
    view.resize(820, 540);
    const QList<QPolygonF> path = greatCirclePieces(own, far);
    view.addLine(path, QColor(0, 122, 255), 3);
    view.addMarker({own, "DL1ABC · JO62QM", "Locator square centre"});
    view.addMarker({far, "K1ABC · FN42", "Locator square centre"});
    if (state.range(0) == 1)
        view.showBox(VisibleBox::forPath(WebMercator::project(own), path), VisibleBox::kPathPadding);
    QImage frame(820, 540, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.panBy(QPointF(3, 1));
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(panFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A core that heard K1ABC in FN42 (a reception report) with the own locator JO62QM.
class StartedCore {
public:
    StartedCore() : m_preferences(m_dir.path() + "/preferences.json")
    {
        m_preferences.setText("mapTileURL", QString());
        AppEnvironment environment = test::offlineEnvironment(m_dir.path() + "/data");
        environment.zeroPortPicksAFreeOne = true; // Start binds a free port
        m_app = std::make_unique<App>(m_preferences, environment);
        m_app->setOwnLocatorText("JO62QM");
        m_app->changeOwnLocator();
        m_app->setControls({.call = "DL1ABC", .port = QStringLiteral("0")});
        m_app->start();
        m_app->feed().readSpot(test::spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", "K1ABC"}, {"b", "20m"}, {"md", "FT8"},
                                    {"t_tx", QDateTime::currentSecsSinceEpoch()}, {"rp", -7}, {"rl", "FN42AB"}}));
    }

    App &app() { return *m_app; }
    Preferences &preferences() { return m_preferences; }
    const QString directory() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    Preferences m_preferences;
    std::unique_ptr<App> m_app;
};

void openPathMap(benchmark::State &state)
{
    StartedCore core;
    MapWindows windows(core.app(), core.app().table(), core.preferences(), core.directory() + "/tiles");
    const Key station{"K1ABC", "20m", "FT8"};
    windows.openPathMap(station);
    if (!windows.pathWindow()) {
        state.SkipWithError("no path map opened");
        return;
    }
    for (auto _ : state) {
        windows.openPathMap(station);
        QPixmap firstPaint = windows.pathWindow()->grab();
        benchmark::DoNotOptimize(firstPaint);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(openPathMap)->Unit(benchmark::kMillisecond);

// One tick of the reach map with 3,000 stations that reported us from all over the world: the
// core's view of the reports, the dots and the summary, and the repaint of the 820 × 540 map.
// A frame of the display is 16 ms.
void reachMapTick(benchmark::State &state)
{
    StartedCore core;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 3000; ++i) {
        const QString suffix = QString(QChar(u'A' + i % 26)) + QChar(u'A' + i / 26 % 26) + QChar(u'A' + i / 676 % 26);
        const QString locator = QString(QChar(u'A' + i * 7 % 18)) + QChar(u'C' + i * 11 % 14) + QChar(u'0' + i % 10)
                              + QChar(u'0' + i / 10 % 10) + QChar(u'A' + i % 24) + QChar(u'A' + i / 24 % 24);
        core.app().feed().readSpot(test::spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", "W" + QString::number(i % 10) + suffix},
                                                          {"b", "20m"}, {"md", "FT8"}, {"t_tx", now - i % 240},
                                                          {"rp", -24 + i % 30}, {"rl", locator}}));
    }
    core.app().table().refresh();
    MapWindows windows(core.app(), core.app().table(), core.preferences(), core.directory() + "/tiles");
    windows.openReachMapOn(QStringLiteral("20m"));
    ReachMapWindow *window = windows.reachWindow();
    if (window->reach().stations.size() < 3000) {
        state.SkipWithError("fewer than 3,000 stations on the map");
        return;
    }
    window->view().resize(820, 540);
    QImage frame(820, 540, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        window->showReach();
        window->view().render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["stations"] = double(window->reach().stations.size());
}
BENCHMARK(reachMapTick)->Unit(benchmark::kMillisecond);

} // namespace
