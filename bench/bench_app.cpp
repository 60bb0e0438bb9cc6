// The application core under load: Decode datagrams through the pipeline and the table
// refresh, with a few hundred stations decoded and thousands of reception reports.

#include "LoadedCore.h"
#include "matching/BandReach.h"
#include "matching/StationHistory.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

// The pipeline alone: header, message, Reply, analysis, filing, route, status line.
void readUDPDecode(benchmark::State &state)
{
    LoadedCore &loaded = core();
    std::size_t i = 0;
    for (auto _ : state)
        loaded.app().readUDP(loaded.decodes()[qsizetype(i++ % loaded.decodes().size())], loaded.peer());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readUDPDecode);

// The decodes of one 15-second period arriving together, then the one refresh they ask for.
void periodBurstWithRefresh(benchmark::State &state)
{
    LoadedCore &loaded = core();
    for (auto _ : state) {
        for (const QByteArray &datagram : loaded.decodes())
            loaded.app().readUDP(datagram, loaded.peer());
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * loaded.decodes().size());
}
BENCHMARK(periodBurstWithRefresh)->Unit(benchmark::kMicrosecond);

void refreshTable(benchmark::State &state)
{
    LoadedCore &loaded = core();
    for (auto _ : state)
        loaded.app().refresh();
    state.counters["rows"] = double(loaded.app().rows().size());
}
BENCHMARK(refreshTable)->Unit(benchmark::kMicrosecond);

// The one-way view of the stations that hear us but are not decoded: every remote report.
void onlyTheyHearView(benchmark::State &state)
{
    MatchStore store = core().app().store();
    const Timestamp now = core().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.rows(now, {}, TableView::onlyTheyHear));
    state.counters["rows"] = double(store.rows(now, {}, TableView::onlyTheyHear).size());
    state.counters["reports"] = double(store.remote().size());
}
BENCHMARK(onlyTheyHearView)->Unit(benchmark::kMicrosecond);

void onlyYouHearView(benchmark::State &state)
{
    MatchStore store = core().app().store();
    const Timestamp now = core().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.rows(now, {}, TableView::onlyYouHear));
}
BENCHMARK(onlyYouHearView)->Unit(benchmark::kMicrosecond);

// The per-band counts alone, part of every refresh.
void bandReachCounts(benchmark::State &state)
{
    const MatchStore &store = core().app().store();
    const Timestamp now = core().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(bandReach(store.remote(), now, store.remoteWindow()));
}
BENCHMARK(bandReachCounts)->Unit(benchmark::kMicrosecond);

// 3,000 stations with full histories: 240 points in each direction and five messages. The
// counter is the heap the history holds.
void fullHistoryMemory(benchmark::State &state)
{
    constexpr int kStations = 3000;
    const Timestamp now = core().now();
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        StationHistory history;
        for (int s = 0; s < kStations; ++s) {
            const Key key{QStringLiteral("K%1AB").arg(s), QStringLiteral("20m"), QStringLiteral("FT8")};
            for (int i = 0; i < StationHistory::kMaxPoints; ++i) {
                const Timestamp time = now - Milliseconds(7500 * (StationHistory::kMaxPoints - i));
                history.addReceived(key, time, -20 + i % 30);
                history.addReported(key, time, -15 + i % 25);
            }
            for (int m = 0; m < StationHistory::kMaxMessages; ++m)
                history.addMessage(key, now - seconds(15 * m), QStringLiteral("DL1ABC K%1AB -12").arg(s));
        }
        const std::size_t after = mallinfo2().uordblks;
        state.counters["MB"] = double(after - before) / (1024.0 * 1024.0);
        state.counters["stations"] = double(history.stations());
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(fullHistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
