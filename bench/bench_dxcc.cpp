// DXCC work: building the shipped CTY.DAT at start-up and after a download, resolving calls
// for every table row every second, and importing a whole log from a file or Wavelog.

#include "common/Preferences.h"
#include "dxcc/CTYDatabase.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/WavelogResponse.h"
#include "GeneratedLog.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

using namespace quorvel;
using quorvel::bench::generatedLog;
using namespace Qt::Literals::StringLiterals;

namespace {

QString shippedCty()
{
    QFile file(u":/dxcc/cty.dat"_s);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the shipped CTY.DAT is missing");
    return QString::fromUtf8(file.readAll());
}

// Calls as they come in from decodes: plain, portable, with a location prefix or suffix, and a
// few that resolve to nothing.
QStringList sampleCalls()
{
    return {u"DL1ABC"_s,     u"K1ABC"_s,     u"JA1XYZ"_s,  u"EA8/DL1ABC"_s, u"DL1ABC/P"_s,   u"VK9NS"_s,
            u"K1ABC/KH6"_s,  u"W9XYZ"_s,     u"PY2AA"_s,   u"<SM5ABC>"_s,   u"DL1ABC/MM"_s,  u"ZL1AA"_s,
            u"UA9XYZ"_s,     u"VE3ABC"_s,    u"G4ABC"_s,   u"IK2ABC"_s,     u"F5ABC/QRP"_s,  u"XX1ABC"_s,
            u"3A2ABC"_s,     u"KC4/W3ASA"_s, u"OH0ABC"_s,  u"R1ANC"_s,      u"TA1ABC"_s,     u"LU1ABC"_s};
}

// A store as on the operator's machine, with its own preferences and data folder.
class BenchStore {
public:
    BenchStore() : m_preferences(m_dir.path() + u"/preferences.json"_s)
    {
        m_store = std::make_unique<DXCCStore>(m_preferences, m_dir.path() + u"/data"_s, m_clock);
    }
    DXCCStore &store() { return *m_store; }

private:
    QTemporaryDir m_dir;
    Preferences m_preferences;
    test::FakeClock m_clock;
    std::unique_ptr<DXCCStore> m_store;
};

void buildShippedCountryFile(benchmark::State &state)
{
    const QString text = shippedCty();
    for (auto _ : state) {
        auto database = CTYDatabase::build(text);
        benchmark::DoNotOptimize(database);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(buildShippedCountryFile)->Unit(benchmark::kMillisecond);

void lookupInCountryFile(benchmark::State &state)
{
    const auto database = CTYDatabase::build(shippedCty());
    const QStringList calls = sampleCalls();
    qsizetype i = 0;
    for (auto _ : state) {
        const CTYEntry *entry = database->find(calls[i++ % calls.size()]);
        benchmark::DoNotOptimize(entry);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(lookupInCountryFile);

void resolveInTurn(benchmark::State &state, const DXCCStore &store, const QStringList &calls)
{
    qsizetype i = 0;
    for (auto _ : state) {
        auto result = store.resolve(calls[i++ % calls.size()]);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}

void resolveThroughStore(benchmark::State &state)
{
    BenchStore bench;
    resolveInTurn(state, bench.store(), sampleCalls());
}
BENCHMARK(resolveThroughStore);

// A call list far larger than the processor caches, as a log or a day of decodes gives: the
// store's entity prefixes with random digits and suffixes, some portable or with a location.
void resolveManyCalls(benchmark::State &state)
{
    BenchStore bench;
    QRandomGenerator random(7);
    QStringList calls;
    const QList<DXEntity> &entities = bench.store().entities();
    for (int i = 0; i < 100'000; ++i) {
        QString call = entities[random.bounded(int(entities.size()))].prefix.section(u'/', 0, 0)
                     + QString::number(random.bounded(10)) + QChar(u'A' + random.bounded(26)) + QChar(u'A' + random.bounded(26));
        if (i % 10 == 0)
            call += u"/P"_s;
        else if (i % 17 == 0)
            call = u"EA8/"_s + call;
        calls.append(call);
    }
    resolveInTurn(state, bench.store(), calls);
}
BENCHMARK(resolveManyCalls);

void neededForTableRow(benchmark::State &state)
{
    BenchStore bench;
    bench.store().set(230, u"20m", true);
    bench.store().set(291, u"40m", true);
    const QStringList calls = sampleCalls();
    qsizetype i = 0;
    for (auto _ : state) {
        const int level = bench.store().needed(calls[i++ % calls.size()], u"20m");
        benchmark::DoNotOptimize(level);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(neededForTableRow);

// A fresh store per run: the import includes merging into the store and saving it.
void importLog(benchmark::State &state)
{
    const QByteArray log = generatedLog(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchStore>();
        state.ResumeTiming();
        auto counts = bench->store().importADIF(log);
        benchmark::DoNotOptimize(counts);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * log.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(importLog)->Arg(200'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The resident set of this process, now (VmRSS) or at its peak (VmHWM), in KiB (Linux).
qint64 residentKiB(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts a new peak: the kernel forgets the resident set's high-water mark.
bool resetPeak()
{
    QFile refs(u"/proc/self/clear_refs"_s);
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// A full Wavelog page of 20,000 QSOs, as its answer's body: how much memory reading it takes at
// its peak, as a multiple of the body's size, for reading alone and for reading and importing
// it as a run does. The body is moved in, as the run hands it over.
void wavelogPagePeakMemory(benchmark::State &state)
{
    const QByteArray adif = generatedLog(int(state.range(0)));
    const QByteArray body = QJsonDocument(QJsonObject{{u"exported_qsos"_s, qint64(state.range(0))},
                                                      {u"lastfetchedid"_s, QString::number(state.range(0))},
                                                      {u"adif"_s, QString::fromUtf8(adif)}})
                                .toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchStore>();
        QByteArray readOnly = body, readAndImport = body;
        readOnly.detach();
        readAndImport.detach();
        if (!resetPeak()) {
            state.SkipWithError("the peak of the resident set cannot be reset");
            return;
        }
        qint64 before = residentKiB("VmRSS:");
        state.ResumeTiming();
        {
            auto page = WavelogResponse::read(std::move(readOnly));
            benchmark::DoNotOptimize(page);
        }
        state.PauseTiming();
        const qint64 readPeak = residentKiB("VmHWM:") - before;
        resetPeak();
        before = residentKiB("VmRSS:");
        state.ResumeTiming();
        {
            auto page = WavelogResponse::read(std::move(readAndImport));
            auto counts = bench->store().importADIF(QStringView(page->adif));
            benchmark::DoNotOptimize(counts);
        }
        state.PauseTiming();
        const qint64 pagePeak = residentKiB("VmHWM:") - before;
        state.counters["body_MiB"] = double(body.size()) / (1024.0 * 1024.0);
        // The body itself counts: it is held when the reading begins.
        state.counters["read_peak_x_body"] = (double(readPeak) * 1024.0 + double(body.size())) / double(body.size());
        state.counters["page_peak_x_body"] = (double(pagePeak) * 1024.0 + double(body.size())) / double(body.size());
        bench.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(wavelogPagePeakMemory)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv); // the store's web transport needs one
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
