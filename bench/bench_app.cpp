// The application core under load: Decode datagrams through the pipeline and the table
// refresh, with a few hundred stations decoded and thousands of reception reports.

#include "LoadedCore.h"
#include "LoopbackSender.h"
#include "matching/BandReach.h"
#include "matching/StationHistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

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
        loaded.app().reception().readUDP(loaded.decodes()[qsizetype(i++ % loaded.decodes().size())], loaded.peer());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readUDPDecode);

// The decodes of one 15-second period arriving together, then the one refresh they ask for.
void periodBurstWithRefresh(benchmark::State &state)
{
    LoadedCore &loaded = core();
    for (auto _ : state) {
        for (const QByteArray &datagram : loaded.decodes())
            loaded.app().reception().readUDP(datagram, loaded.peer());
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * loaded.decodes().size());
}
BENCHMARK(periodBurstWithRefresh)->Unit(benchmark::kMicrosecond);

void refreshTable(benchmark::State &state)
{
    LoadedCore &loaded = core();
    for (auto _ : state)
        loaded.app().table().refresh();
    state.counters["rows"] = double(loaded.app().table().rows().size());
}
BENCHMARK(refreshTable)->Unit(benchmark::kMicrosecond);

// The one-way view of the stations that hear us but are not decoded: every remote report.
void onlyTheyHearView(benchmark::State &state)
{
    MatchStore store = core().app().table().store();
    const Timestamp now = core().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.rows(now, {}, TableView::onlyTheyHear));
    state.counters["rows"] = double(store.rows(now, {}, TableView::onlyTheyHear).size());
    state.counters["reports"] = double(store.remote().size());
}
BENCHMARK(onlyTheyHearView)->Unit(benchmark::kMicrosecond);

void onlyYouHearView(benchmark::State &state)
{
    MatchStore store = core().app().table().store();
    const Timestamp now = core().now();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.rows(now, {}, TableView::onlyYouHear));
}
BENCHMARK(onlyYouHearView)->Unit(benchmark::kMicrosecond);

// The per-band counts alone, part of every refresh.
void bandReachCounts(benchmark::State &state)
{
    const MatchStore &store = core().app().table().store();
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

// The hostile WSJT-X of the soak: decodes at the given rate per second into the started core's
// own socket for three seconds, more than the main thread can take, while the real pipeline
// runs. A 5 ms timer stands for the feed's socket and timers and the table's tick: its worst
// lateness is the longest the event loop was held at a time, the slice of the backlog handed
// to the pipeline in one go and what came with it. Also counted: the timer's ticks and the
// largest backlog seen.
void timerDuringFlood(benchmark::State &state)
{
    LoadedCore &loaded = core();
    const quint16 port = loaded.app().reception().listeningPort();
    const double rate = double(state.range(0));
    constexpr auto kFlood = std::chrono::seconds(3);
    constexpr qint64 kIntervalNs = 5'000'000;
    for (auto _ : state) {
        std::atomic<bool> flooding{true};
        std::thread sender([&] {
            const int fd = bench::loopbackSender(port);
            const auto begin = std::chrono::steady_clock::now();
            qint64 sent = 0;
            while (flooding.load()) {
                const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                for (const qint64 due = qint64(elapsed * rate); sent < due; ++sent) {
                    const QByteArray &datagram = loaded.decodes()[qsizetype(sent % loaded.decodes().size())];
                    ::send(fd, datagram.constData(), size_t(datagram.size()), 0);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            ::close(fd);
        });

        QElapsedTimer clock;
        clock.start();
        qint64 previous = 0, worstLateness = 0, ticks = 0, largestBacklog = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(int(kIntervalNs / 1'000'000));
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worstLateness = std::max(worstLateness, now - previous - kIntervalNs);
            previous = now;
            ++ticks;
            largestBacklog = std::max(largestBacklog, loaded.app().reception().backlogDatagrams());
        });
        previous = clock.nsecsElapsed();
        tick.start();
        while (clock.elapsed() < std::chrono::milliseconds(kFlood).count())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        tick.stop();
        flooding = false;
        sender.join();
        while (loaded.app().reception().backlogDatagrams() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

        state.counters["worst_lateness_ms"] = double(worstLateness) / 1e6;
        state.counters["ticks"] = double(ticks);
        state.counters["largest_backlog"] = double(largestBacklog);
    }
}
BENCHMARK(timerDuringFlood)->Arg(50000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
