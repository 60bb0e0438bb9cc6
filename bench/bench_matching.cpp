// The match table's refresh: rows() runs every second and after every accepted spot.

#include "matching/MatchStore.h"

#include <benchmark/benchmark.h>

#include <QHash>

using namespace quorvel;

namespace {

const Timestamp kNow = timestampFromMillis(1797402541934);

QString callNumber(int i)
{
    return QStringLiteral("K%1AB%2").arg(i % 10).arg(QChar(u'A' + (i / 10) % 26)) + QString::number(i / 260);
}

// 300 stations decoded in the last 45 s and 3,000 reception reports of the last 10 minutes, half
// of the decoded stations among the reporters; a DXCC need per decoded station in a hash map,
// as the DXCC store answers it. Every exception is switched on, so rows() asks for the need of
// nearly every station.
struct Band {
    MatchStore store;
    QHash<Key, Needed> needs;

    explicit Band(MatchSort sort)
    {
        store.setSort(sort);
        store.setRemoteWindow(seconds(600));
        store.setShowNewCountryWithoutRemote(true);
        store.setShowNewBandWithoutRemote(true);
        store.setShowPOTASOTAWithoutRemote(true);
        const QString bands[] = {QStringLiteral("20m"), QStringLiteral("40m"), QStringLiteral("15m")};
        for (int i = 0; i < 3000; ++i) {
            const Key key{callNumber(i), bands[i % 3], i % 4 == 0 ? QStringLiteral("FT4") : QStringLiteral("FT8")};
            const bool decoded = i % 10 == 0;
            if (decoded) {
                const int j = i / 10;
                const Timestamp heard = kNow - Milliseconds(j * 150); // ten stations per 15 s period
                store.setLocal(key, Report{.time = heard, .snr = j % 31 - 24, .isCQ = j % 3 == 0,
                                           .ending = j % 7 == 0 ? QStringLiteral("RR73") : QString(),
                                           .addressedToMe = j % 50 == 0, .isPOTA = j % 40 == 1});
                needs.insert(key, j % 13 == 0 ? Needed::newCountry : j % 7 == 0 ? Needed::newBand : Needed::none);
            }
            const Key reporter = decoded && i % 20 == 0 ? key : Key{callNumber(i + 5000), key.band, key.mode};
            store.setRemote(reporter, Report{.time = kNow - Milliseconds(i * 199), .snr = i % 41 - 30});
        }
    }
};

void matchRows(benchmark::State &state)
{
    Band band(static_cast<MatchSort>(state.range(0)));
    const MatchStore::NeedOf needed = [&band](const Key &key) { return band.needs.value(key, Needed::none); };
    std::size_t listed = 0;
    for (auto _ : state) {
        auto rows = band.store.rows(kNow, needed);
        listed = std::size_t(rows.size());
        benchmark::DoNotOptimize(rows);
    }
    state.counters["local"] = double(band.store.local().size());
    state.counters["remote"] = double(band.store.remote().size());
    state.counters["listed"] = double(listed);
}
BENCHMARK(matchRows)
    ->ArgName("sort")
    ->Arg(int(MatchSort::recent))
    ->Arg(int(MatchSort::you))
    ->Arg(int(MatchSort::them))
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
