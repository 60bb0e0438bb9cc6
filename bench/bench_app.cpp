// The application core under load: Decode datagrams through the pipeline and the table
// refresh, with a few hundred stations decoded and thousands of reception reports.

#include "app/App.h"
#include "common/Preferences.h"
#include "support/DatagramBuilder.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int kLocalStations = 300;
constexpr int kRemoteReports = 3000;

// A started core on 20 m with kLocalStations stations decoded in the last period and
// kRemoteReports reception reports of the operator, a tenth of them from those stations.
class LoadedCore {
public:
    LoadedCore()
        : m_clock(timestampFromMillis(QDateTime::currentMSecsSinceEpoch())),
          m_preferences(m_dir.path() + "/preferences.json")
    {
        m_preferences.setText("fallback", "20m");
        AppEnvironment environment;
        environment.dataDirectory = m_dir.path() + "/data";
        environment.ctyHost = "127.0.0.1:1";
        environment.feedHost = "127.0.0.1";
        environment.feedPort = 1;
        environment.feedIntervals.reconnect = std::chrono::hours(1);
        m_app = std::make_unique<App>(m_preferences, environment, m_clock);
        m_app->setControls({.call = "DL1ABC", .port = "52238"});
        m_app->start();
        // Let the feed's failed connection attempt pass: it empties the remote reports once.
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        for (int i = 0; i < kLocalStations; ++i)
            m_decodes.append(decode(QStringLiteral("CQ K%1AB FN42").arg(i), -20 + i % 30));
        for (const QByteArray &datagram : std::as_const(m_decodes))
            m_app->readUDP(datagram, m_peer);
        const double now = secondsSinceEpoch(m_clock.now());
        for (int i = 0; i < kRemoteReports; ++i) {
            const QString receiver = i % 10 == 0 ? QStringLiteral("K%1AB").arg(i / 10) : QStringLiteral("W%1XY").arg(i);
            m_app->readSpot(QJsonDocument(QJsonObject{{"sc", "DL1ABC"}, {"rc", receiver}, {"b", "20m"}, {"md", "FT8"},
                                                      {"t_tx", now - i % 500}, {"rp", -12}, {"rl", "FN42"}})
                                .toJson(QJsonDocument::Compact));
        }
        m_app->refresh();
    }

    App &app() { return *m_app; }
    const QList<QByteArray> &decodes() const { return m_decodes; }
    const UDPPeer &peer() const { return m_peer; }

private:
    QByteArray decode(const QString &message, int snr) const
    {
        return test::decodeDatagram({.timeMillis = test::millisOfDay(m_clock.now()), .snr = snr, .message = message});
    }

    QTemporaryDir m_dir;
    test::FakeClock m_clock;
    Preferences m_preferences;
    std::unique_ptr<App> m_app;
    QList<QByteArray> m_decodes;
    UDPPeer m_peer = UDPPeer::fromHostOrder(0x7F000001, 50000);
};

LoadedCore &core()
{
    static LoadedCore loaded;
    return loaded;
}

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
