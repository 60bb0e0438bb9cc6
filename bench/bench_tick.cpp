// The tick's parts with the main window shown (offscreen unless QT_QPA_PLATFORM says otherwise)
// and the loaded core of the other benchmarks (a few hundred stations decoded, thousands of
// reception reports): for each tick the core's refresh, the model's update with the other
// windows' answers to it, and painting what changed. Most ticks move the clock by a second, so
// every report cell ages; every 15th changes the sort order, which reloads and repaints the
// whole table. Times are the main thread's CPU time, which other programs on a busy machine do
// not stretch. Prints one JSON line with the mean, 99th percentile and worst of each part, in
// milliseconds.
//   bench_tick [TICKS]     (default 600)

#include "LoadedCore.h"
#include "app/MatchTable.h"
#include "ui/Desktop.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

using namespace quorvel;
using namespace quorvel::bench;

namespace {

// The CPU time of the calling thread in nanoseconds.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Part {
    std::vector<double> ms;

    void add(qint64 nanoseconds) { ms.push_back(double(nanoseconds) / 1e6); }
    QByteArray json(const char *name)
    {
        std::sort(ms.begin(), ms.end());
        double sum = 0;
        for (const double value : ms)
            sum += value;
        const double mean = ms.empty() ? 0 : sum / double(ms.size());
        const double p99 = ms.empty() ? 0 : ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
        const double worst = ms.empty() ? 0 : ms.back();
        return QByteArray("\"") + name + "\":{\"mean\":" + QByteArray::number(mean, 'f', 3)
             + ",\"p99\":" + QByteArray::number(p99, 'f', 3) + ",\"worst\":" + QByteArray::number(worst, 'f', 3) + "}";
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int ticks = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 600;

    LoadedCore loaded;
    MatchTable &table = loaded.app().table();
    qint64 started = 0;
    qint64 listed = 0;
    // Connected before the windows: runs first, when the core hands its rows to the model.
    const auto rowsReady = [&] { listed = threadNanoseconds() - started; };
    QObject::connect(&table, &MatchTable::rowsUpdated, rowsReady);
    QObject::connect(&table, &MatchTable::rowsReloaded, rowsReady);
    std::optional<Desktop> desktop(std::in_place, loaded.app(), loaded.preferences());
    desktop->launch();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    qint64 answered = 0;
    QObject::connect(&table, &MatchTable::refreshed, [&] { answered = threadNanoseconds() - started; });

    Part refresh, model, paint, tick, reload;
    for (int i = 1; i <= ticks; ++i) {
        const bool reorder = i % 15 == 0;
        if (reorder) {
            const MatchSort next = table.sort().column == MatchSort::recent ? MatchSort::you : MatchSort::recent;
            table.setSort({next, SortDirection::descending});
            QApplication::processEvents();
        }
        // Ages only: back to the start after 30 s, so the stations stay listed.
        loaded.advance(i % 30 == 0 ? -seconds(29) : seconds(1));
        listed = answered = 0;
        started = threadNanoseconds();
        table.refresh();
        const qint64 refreshed = answered;
        QApplication::processEvents();
        const qint64 painted = threadNanoseconds() - started;
        refresh.add(listed);
        model.add(refreshed - listed);
        paint.add(painted - refreshed);
        (reorder ? reload : tick).add(painted);
    }
    const QByteArray line = "{\"benchmark\":\"tick\",\"platform\":\"" + QApplication::platformName().toUtf8()
                          + "\",\"ticks\":" + QByteArray::number(ticks) + ",\"rows\":"
                          + QByteArray::number(table.rows().size()) + "," + refresh.json("refresh_ms") + ","
                          + model.json("model_ms") + "," + paint.json("paint_ms") + "," + tick.json("tick_ms") + ","
                          + reload.json("tick_after_reorder_ms") + "}\n";
    std::fputs(line.constData(), stdout);
    desktop.reset();
    return 0;
}
