// The live view under load: the loaded core's table served to 16 open pages. A tick costs one
// snapshot of the rows, one serialisation and a write to each page; the target is under 1 ms
// of CPU per tick for 16 pages.

#include "LoadedCore.h"
#include "app/LiveTable.h"
#include "liveview/LiveSnapshotJson.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

constexpr int kPages = 16;

double processCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// 16 pages that read everything, as browsers on the shack's network do.
struct OpenPages {
    std::vector<std::unique_ptr<QTcpSocket>> pages;
    qint64 received = 0;

    explicit OpenPages(quint16 port)
    {
        for (int i = 0; i < kPages; ++i) {
            auto page = std::make_unique<QTcpSocket>();
            QTcpSocket *socket = page.get();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll().size(); });
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
            socket->write("GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
            pages.push_back(std::move(page));
        }
    }
};

LiveView &servingLiveView()
{
    LiveView &liveView = core().app().liveView();
    if (!liveView.running()) {
        liveView.start({QHostAddress(QHostAddress::LocalHost), 0});
        core().app().table().refresh();
    }
    return liveView;
}

// The parts of a tick: the rows' texts, and their serialisation.
void snapshotOfTheTable(benchmark::State &state)
{
    servingLiveView();
    for (auto _ : state)
        benchmark::DoNotOptimize(liveSnapshot(core().app()));
    state.counters["rows"] = double(core().app().table().rows().size());
}
BENCHMARK(snapshotOfTheTable)->Unit(benchmark::kMicrosecond);

void serialisation(benchmark::State &state)
{
    servingLiveView();
    const LiveSnapshot snapshot = liveSnapshot(core().app());
    for (auto _ : state)
        benchmark::DoNotOptimize(liveSnapshotJson(snapshot));
}
BENCHMARK(serialisation)->Unit(benchmark::kMicrosecond);

// One tick with 16 pages: the snapshot, its serialisation once, the writes; the pages read
// between ticks (outside the timing), as they do in the second between two ticks.
void tickFor16Pages(benchmark::State &state)
{
    LiveView &liveView = servingLiveView();
    OpenPages pages(liveView.server().endpoint().port);
    while (liveView.server().liveClients() < kPages)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCPUSeconds();
        liveView.publish(liveSnapshot(core().app()));
        cpu += processCPUSeconds() - before;
        state.PauseTiming();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    state.counters["cpu_ms_per_tick"] = cpu * 1000 / double(state.iterations());
    state.counters["rows"] = double(core().app().table().rows().size());
    state.counters["event_bytes"] = double(liveEvent(liveSnapshotJson(liveSnapshot(core().app()))).size());
    state.counters["pages"] = double(liveView.server().liveClients());
    state.counters["dropped"] = double(liveView.server().droppedClients());
}
BENCHMARK(tickFor16Pages)->Unit(benchmark::kMicrosecond);

// A period's 300 decodes arriving together, the refresh they ask for and the snapshot it
// publishes to 16 pages.
void burstOf300DecodesServedTo16Pages(benchmark::State &state)
{
    LiveView &liveView = servingLiveView();
    OpenPages pages(liveView.server().endpoint().port);
    while (liveView.server().liveClients() < kPages)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        for (const QByteArray &datagram : core().decodes())
            core().app().reception().readUDP(datagram, core().peer());
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * core().decodes().size());
    state.counters["pages"] = double(liveView.server().liveClients());
}
BENCHMARK(burstOf300DecodesServedTo16Pages)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
