// The main thread's longest stall while the main window is open (about 200 rows) and the
// program does its heaviest work: the event loop's worst delay, seen by a timer due every 5 ms,
// for one run of each scenario (counter stall_ms; late_runs counts runs more than 50 ms late),
// and the most processor time the main thread used between two runs of that timer (busy_ms):
// the longest piece of work itself, which a busy machine does not inflate.
// The peers (the CTY.DAT server, Wavelog, WSJT-X) run on threads of their own, so that only
// the program's work is on the thread watched. The scenarios run in this order in one process,
// each on the state the one before left: the store holds the imported log from the first one
// on. bench/stalls.sh repeats the program and gives each scenario's median and worst.

#include "AppHarness.h"
#include "GeneratedLog.h"
#include "LoadedCore.h"
#include "StallProbe.h"
#include "WidgetsBenchMain.h"
#include "dxcc/DXCC.h"
#include "dxcc/DXCCStore.h"
#include "dxcc/WavelogSync.h"
#include "support/MemoryKeyStore.h"
#include "support/DatagramBuilder.h"
#include "support/LoopbackSocket.h"
#include "support/TestCertificates.h"
#include "support/TestHttpsServer.h"
#include "support/WavelogDouble.h"
#include "ui/Desktop.h"
#include "ui/FlagImages.h"
#include "ui/MainWindow.h"
#include "ui/dxcc/DXCCWindow.h"
#include "common/UIStrings.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <thread>

using namespace quorvel;
using namespace quorvel::bench;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr int kLogQSOs = 200'000;
constexpr int kWavelogPage = 20'000;
constexpr int kDecodeBurst = 3'000;
constexpr int kRows = 200;
constexpr int kExtraExactCalls = 60'000;

// A peer made and kept on a thread of its own, with that thread's event loop.
template <class Peer>
class OnOwnThread final : public QThread {
public:
    explicit OnOwnThread(std::function<std::unique_ptr<Peer>()> make) : m_make(std::move(make))
    {
        start();
        m_ready.acquire();
    }
    ~OnOwnThread() override
    {
        quit();
        wait();
    }
    // Only what the peer fixed when it was made may be read from other threads.
    Peer &peer() { return *m_peer; }

protected:
    void run() override
    {
        m_peer = m_make();
        m_ready.release();
        exec();
        m_peer.reset();
    }

private:
    std::function<std::unique_ptr<Peer>()> m_make;
    std::unique_ptr<Peer> m_peer;
    QSemaphore m_ready;
};

test::TestCertificates &certificates()
{
    static test::TestCertificates made;
    return made;
}

// The shipped CTY.DAT with many full calls added, near the size of the country file the program
// downloads.
QByteArray largeCountryFile()
{
    QFile shipped(DXCCStore::resourceFolder() + u"cty.dat"_s);
    if (!shipped.open(QIODevice::ReadOnly))
        qFatal("the shipped CTY.DAT is missing");
    QByteArray text = shipped.readAll();
    // With a version tag of its own (the last one counts), so that an install shows.
    text += "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n    =VER20990101,";
    for (int i = 0; i < kExtraExactCalls; ++i) {
        text += "=K" + QByteArray::number(i % 10) + char('A' + i / 10 % 26) + char('A' + i / 260 % 26)
              + QByteArray::number(i / 6760);
        text += i + 1 < kExtraExactCalls ? (i % 10 == 9 ? ",\n    " : ",") : ";\n";
    }
    return text;
}

// n as count letters A to Z, the last one changing fastest.
QString letters(int n, int count)
{
    QString text(count, u'A');
    for (int i = count - 1; i >= 0; --i, n /= 26)
        text[i] = QChar(u'A' + n % 26);
    return text;
}

struct CountryFileServer {
    test::TestHttpsServer server{certificates()};
    quint16 port = server.port();
};

OnOwnThread<CountryFileServer> &countryFileServer()
{
    static auto *made = [] {
        auto *thread = new OnOwnThread<CountryFileServer>([] {
            auto peer = std::make_unique<CountryFileServer>();
            peer->server.setResponse(u"/bigcty/cty.dat"_s, {.body = largeCountryFile()});
            return peer;
        });
        releaseBeforeApplicationEnds([thread] { delete thread; });
        return thread;
    }();
    return *made;
}

// The core of core() with its CTY.DAT download pointed at the server above.
LoadedCore &stallCore()
{
    static LoadedCore loaded([](AppEnvironment &environment) {
        environment.ctyHost = u"127.0.0.1:%1"_s.arg(countryFileServer().peer().port);
        environment.extraAuthorities = {certificates().caFile()};
    });
    return loaded;
}

struct ShownWindows {
    ShownWindows() : desktop(stallCore().app(), stallCore().preferences())
    {
        desktop.launch();
        QApplication::processEvents();
        // The launch asks for a CTY.DAT update; it must not fall into a scenario.
        while (stallCore().app().dxcc().updating())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    Desktop desktop;
};

Desktop &desktop()
{
    static ShownWindows *shown = [] {
        auto *made = new ShownWindows;
        releaseBeforeApplicationEnds([made] { delete made; });
        return made;
    }();
    return shown->desktop;
}

void report(benchmark::State &state, const StallResult &result)
{
    if (!result.finished)
        state.SkipWithError("the scenario did not finish in time");
    state.counters["stall_ms"] = result.worstMillis;
    state.counters["busy_ms"] = result.worstBusyMillis;
    state.counters["stall_running_ms"] = result.worstRunningMillis;
    state.counters["stall_waiting_ms"] = result.worstWaitingMillis;
    state.counters["late_runs"] = result.lateRuns;
    state.counters["work_ms"] = result.elapsedMillis;
}

// The DXCC window's "Import ADIF …" with a chosen log of 200,000 QSOs, the window open.
void adifImport200k(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.adi"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatedLog(kLogQSOs)) < 0)
            qFatal("cannot write the log");
    }
    desktop().openDXCC();
    DXCCWindow &window = *desktop().dxccWindow();
    QApplication::processEvents();
    for (auto _ : state) {
        QMetaObject::Connection finished;
        report(state, watchStalls([&](std::function<void()> done) {
                   finished = QObject::connect(&window, &DXCCWindow::importFinished, done);
                   window.importFile(path);
               }));
        QObject::disconnect(finished);
    }
    state.counters["worked"] =
        double(stallCore().preferences().texts(u"dxWorked"_s).value_or(QStringList()).size());
}
BENCHMARK(adifImport200k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A complete Wavelog run whose first page holds 20,000 QSOs, the second none.
void wavelogPage20k(benchmark::State &state)
{
    static constexpr auto kKey = "bench-key";
    OnOwnThread<test::WavelogDouble> wavelog([] {
        auto peer = std::make_unique<test::WavelogDouble>(certificates());
        const char *const bands[] = {"160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m", "6m"};
        const QString entities[] = {u"230"_s, u"291"_s, u"339"_s, u"29"_s, u"150"_s};
        for (int i = 0; i < kWavelogPage; ++i)
            peer->addQSO({.id = 1000 + i,
                          .station = 1,
                          .call = u"W%1"_s.arg(i % 10) + letters(i / 10, 3),
                          .band = QString::fromLatin1(bands[i % 10]),
                          .name = u"Operator %1"_s.arg(i),
                          .gridsquare = u"FN%1"_s.arg(10 + i % 90),
                          .dxcc = entities[i % 5],
                          .lotwReceived = i % 2 ? u"Y"_s : u"N"_s,
                          .qslReceived = u"N"_s});
        peer->allowKey(QString::fromLatin1(kKey), {1});
        peer->setPageSize(kWavelogPage);
        return peer;
    });
    auto trust = TlsTrust::withExtraAuthorities({certificates().caFile()});
    if (!trust) {
        state.SkipWithError("the test authority does not load");
        return;
    }
    WebTransport web(*trust);
    test::MemoryKeyStore keys;
    LoadedCore &core = stallCore();
    // A store of its own on the core's preferences: the core hands out no store, and its own
    // synchronization keeps the key in the system keychain. Its changes refresh the table as
    // the core's store does.
    QTemporaryDir data;
    DXCCStore store(core.preferences(), data.path(), core.app().clock());
    store.onChange = [&core] { core.app().table().refresh(); };
    WavelogSync sync(store, core.preferences(), web, keys, core.app().clock());
    bool saved = false;
    sync.saveConnection(wavelog.peer().address(), u"1"_s, QString::fromLatin1(kKey),
                        [&saved](const WavelogSaveResult &result) { saved = result.saved; });
    for (int i = 0; i < 100 && !saved; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        WavelogRun run;
        report(state, watchStalls([&](std::function<void()> done) {
                   sync.onFinished = [&run, done](const WavelogRun &finished) {
                       run = finished;
                       done();
                   };
                   sync.sync(true);
               }));
        if (run.outcome != WavelogRun::Outcome::completed || run.total != kWavelogPage)
            state.SkipWithError("the Wavelog run did not complete");
    }
    sync.onFinished = nullptr;
}
BENCHMARK(wavelogPage20k)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Update CTY now": the download of a country file of about a megabyte, its parse and install.
void ctyUpdate(benchmark::State &state)
{
    desktop();
    for (auto _ : state) {
        QString status;
        report(state, watchStalls([&](std::function<void()> done) {
                   stallCore().app().dxcc().updateNow([&status, done](const QString &text) {
                       status = text;
                       done();
                   });
               }));
        if (!status.startsWith(u"VER20990101"_s))
            state.SkipWithError(qPrintable(u"the update failed: "_s + status));
    }
}
BENCHMARK(ctyUpdate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 3,000 Decode datagrams of new stations sent at once to the UDP input on loopback.
void decodeBurst3000(benchmark::State &state)
{
    desktop();
    LoadedCore &core = stallCore();
    QList<QByteArray> datagrams;
    for (int i = 0; i < kDecodeBurst; ++i)
        datagrams.append(test::decodeDatagram({.timeMillis = test::millisOfDay(core.now()),
                                               .snr = -20 + i % 30,
                                               .message = u"CQ N%1%2 FN42"_s.arg(i % 10).arg(letters(i / 10, 3))}));
    for (auto _ : state) {
        const qint64 before = core.app().reception().totalDecodes();
        std::thread sender;
        QTimer poll;
        report(state, watchStalls([&](std::function<void()> done) {
                   sender = std::thread([&datagrams, port = core.udpPort()] {
                       test::LoopbackSocket socket;
                       for (const QByteArray &datagram : datagrams)
                           socket.sendTo(datagram, u"127.0.0.1"_s, port);
                   });
                   QObject::connect(&poll, &QTimer::timeout, [&core, before, done] {
                       if (core.app().reception().totalDecodes() - before >= kDecodeBurst)
                           done();
                   });
                   poll.start(1);
               }, 10s));
        sender.join();
        state.counters["received"] = double(core.app().reception().totalDecodes() - before);
    }
}
BENCHMARK(decodeBurst3000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The DXCC window built and shown the first time, with the imported log in the store.
void openDxccWindow(benchmark::State &state)
{
    desktop();
    LoadedCore &core = stallCore();
    for (auto _ : state) {
        FlagImages flags(DXCCStore::resourceFolder(), u"/nonexistent"_s);
        DXCCWindow window(core.app().dxcc(), core.app().wavelog(), flags);
        report(state, watchStalls([&](std::function<void()> done) {
                   window.open();
                   QTimer::singleShot(0, done);
               }));
    }
}
BENCHMARK(openDxccWindow)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fresh reports for decoded stations that are not listed yet, until the table has kRows rows.
void fillTable()
{
    App &app = stallCore().app();
    const double now = secondsSinceEpoch(stallCore().now());
    for (int i = 0; i < kLocalStations && app.table().rows().size() < kRows; ++i) {
        app.feed().readSpot(test::spotPayload(QJsonObject{{"sc", "DL1ABC"}, {"rc", u"K%1AB"_s.arg(i)}, {"b", "20m"},
                                                   {"md", "FT8"}, {"t_tx", now}, {"rp", -12}, {"rl", "FN42"}}));
        app.table().refresh();
    }
}

// The main window's language menu: a switch to the other language.
void languageSwitch(benchmark::State &state)
{
    desktop();
    fillTable();
    for (auto _ : state) {
        report(state, watchStalls([&](std::function<void()> done) {
                   desktop().changeLanguage(UIStrings::english() ? 0 : 1);
                   QTimer::singleShot(0, done);
               }));
    }
    state.counters["rows"] = double(stallCore().app().table().rows().size());
}
BENCHMARK(languageSwitch)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
