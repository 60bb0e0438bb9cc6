/*
 * Runs the registered benchmarks, then calls the releases in the order they were registered, while
 * the QApplication still exists.
 */
#include "WidgetsBenchMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace quorvel::bench {

namespace {
std::vector<std::function<void()>> &releases()
{
    // Made on first use, so registering works even during static initialisation.
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void releaseBeforeApplicationEnds(std::function<void()> release) { releases().push_back(std::move(release)); }

} // namespace quorvel::bench

int main(int argc, char **argv)
{
    // Must precede the QApplication, whose constructor picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &release : quorvel::bench::releases())
        release();
    return 0;
}
