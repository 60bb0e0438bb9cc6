// The preferences store under a large log: a burst of single-key changes (a Start, the report
// age slider, the language switch) must not hold up the main thread while a 200,000-QSO worked
// list sits in the store, and the file afterwards holds everything.

#include "common/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace quorvel;

namespace {

constexpr int kWorked = 200'000;
constexpr int kBurst = 100;

QStringList workedList()
{
    static const QStringList bands{"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};
    QStringList worked;
    worked.reserve(kWorked);
    for (int i = 0; i < kWorked; ++i)
        worked.append(QStringLiteral("K%1ABC|%2").arg(i).arg(bands[i % bands.size()]));
    return worked;
}

// The time the main thread spends in 100 single-key writes; the writer thread saves them, and
// the file is checked after each burst and in full at the end.
void BM_PreferencesBurstWithLargeLog(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/preferences.json");
    const QStringList worked = workedList();
    Preferences preferences(path);
    preferences.setTexts("dxWorked", worked);
    preferences.setText("call", "DL1ABC");
    preferences.flush();

    qint64 round = 0;
    for (auto _ : state) {
        ++round;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i)
            preferences.setInteger(QStringLiteral("key%1").arg(i % 10), round * kBurst + i);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());

        // The writer thread puts the burst on disk by itself: wait until the file holds its last
        // value (a look at the bytes: a second store would free 200,000 texts on this thread and
        // bill the next burst for it).
        const QByteArray expected = "\"key9\": {\"integer\": " + QByteArray::number(round * kBurst + kBurst - 1) + '}';
        bool written = false;
        for (int wait = 0; wait < 500 && !written; ++wait) {
            QThread::msleep(20);
            QCoreApplication::processEvents(); // the main thread's event loop, as in the program
            QFile file(path);
            written = file.open(QIODevice::ReadOnly) && file.readAll().contains(expected);
        }
        if (!written || !preferences.saveError().isEmpty()) {
            state.SkipWithError("the writer did not save the burst");
            return;
        }
    }

    // Afterwards the file holds everything: the whole worked list and every key of the bursts.
    const Preferences onDisk(path);
    if (onDisk.texts("dxWorked") != worked || onDisk.integer("key9") != round * kBurst + kBurst - 1
        || onDisk.text("call") != u"DL1ABC")
        state.SkipWithError("the file is incomplete");
    state.counters["writesPerBurst"] = kBurst;
}
BENCHMARK(BM_PreferencesBurstWithLargeLog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// What the writer thread pays for one save of that store: encoding and the atomic write.
void BM_PreferencesSaveLargeLog(benchmark::State &state)
{
    QTemporaryDir dir;
    Preferences preferences(dir.path() + QStringLiteral("/preferences.json"));
    preferences.setTexts("dxWorked", workedList());
    qint64 round = 0;
    for (auto _ : state) {
        preferences.setInteger("round", ++round);
        preferences.flush();
    }
}
BENCHMARK(BM_PreferencesSaveLargeLog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
