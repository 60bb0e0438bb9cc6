// The application core under load: Decode datagrams through the pipeline and the table
// refresh, with a few hundred stations decoded and thousands of reception reports.

#include "LoadedCore.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
