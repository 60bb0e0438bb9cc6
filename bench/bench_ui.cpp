// The windows under load: the main window shown on the offscreen platform with a few hundred
// stations decoded and thousands of reception reports (about 180 rows). A tick is the refresh,
// the model's update and painting the visible table; a period burst adds the pipeline.

#include "LoadedCore.h"
#include "WidgetsBenchMain.h"
#include "ui/Desktop.h"
#include "ui/MainWindow.h"
#include "ui/MatchTableView.h"
#include "ui/SnrPlot.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

struct ShownWindows {
    ShownWindows() : desktop(core().app(), core().preferences())
    {
        desktop.launch();
        QApplication::processEvents();
    }

    // Paints what the table shows now, as the screen would.
    void paintTable()
    {
        QWidget *viewport = desktop.mainWindow().table()->viewport();
        benchmark::DoNotOptimize(viewport->grab());
    }

    Desktop desktop;
};

std::unique_ptr<ShownWindows> g_windows;

ShownWindows &windows()
{
    if (!g_windows) {
        g_windows = std::make_unique<ShownWindows>();
        releaseBeforeApplicationEnds([] { g_windows.reset(); });
    }
    return *g_windows;
}

void tickWithPaint(benchmark::State &state)
{
    ShownWindows &shown = windows();
    for (auto _ : state) {
        core().app().table().refresh();
        shown.paintTable();
    }
    state.counters["rows"] = double(core().app().table().rows().size());
}
BENCHMARK(tickWithPaint)->Unit(benchmark::kMicrosecond);

// The 300 decodes of one period, their one refresh and the repaint; items are decodes.
void periodBurstWithRepaint(benchmark::State &state)
{
    ShownWindows &shown = windows();
    for (auto _ : state) {
        for (const QByteArray &datagram : core().decodes())
            core().app().reception().readUDP(datagram, core().peer());
        QApplication::processEvents();
        shown.paintTable();
    }
    state.SetItemsProcessed(state.iterations() * core().decodes().size());
}
BENCHMARK(periodBurstWithRepaint)->Unit(benchmark::kMicrosecond);

// The detail pane's plot with full buffers: 240 points in each direction over 30 minutes.
void paintFullSnrPlot(benchmark::State &state)
{
    const Timestamp now = core().now();
    QList<StationHistory::Point> received;
    QList<StationHistory::Point> reported;
    const auto second = quint32(millisSinceEpoch(now) / 1000);
    for (int i = 0; i < StationHistory::kMaxPoints; ++i) {
        received.append({second - quint32(7.5 * (StationHistory::kMaxPoints - i)), qint16(-20 + i % 30)});
        reported.append({second - quint32(7.5 * (StationHistory::kMaxPoints - i)), qint16(-15 + i % 25)});
    }
    SnrPlot plot;
    plot.resize(420, 170);
    plot.setHistory(received, reported, now);
    for (auto _ : state)
        benchmark::DoNotOptimize(plot.grab());
}
BENCHMARK(paintFullSnrPlot)->Unit(benchmark::kMicrosecond);

} // namespace
