// The live feed's work per reception report: splitting the WebSocket stream into MQTT packets,
// parsing the JSON payload and judging the report.

#include "feed/MqttCodec.h"
#include "feed/MqttFramer.h"
#include "feed/SpotIntake.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

const Timestamp kNow = timestampFromMillis(QDateTime::currentMSecsSinceEpoch());

// Reports as the feed sends them, for G6EES, sent a minute before kNow; beyond the first 64
// every receiver is a distinct call, so a large list does not stay in the processor caches.
QList<QByteArray> payloads(int count = 64)
{
    const qint64 sent = millisSinceEpoch(kNow) / 1000 - 60;
    const char *receivers[] = {"KB3Z", "W1AW", "JA1XYZ", "VK2ABC", "DL9ZZ", "K1JT/P", "N0CALL", "G4ABC"};
    const char *bands[] = {"17m", "20m", "40m", "15m"};
    QList<QByteArray> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QByteArray receiver = i < 64 ? QByteArray(receivers[i % 8])
                                           : "K" + QByteArray::number(i % 10) + char('A' + i / 10 % 26)
                                                 + char('A' + i / 260 % 26) + char('A' + i / 6760 % 26);
        list.append(QByteArrayLiteral("{\"sq\":7164882") + QByteArray::number(2779 + i)
                    + ",\"f\":18101342,\"md\":\"FT8\",\"rp\":" + QByteArray::number(-20 + i % 25) + ",\"t\":"
                    + QByteArray::number(sent) + ",\"t_tx\":" + QByteArray::number(sent)
                    + ",\"sc\":\"G6EES\",\"sl\":\"IO91FM\",\"rc\":\"" + receiver
                    + "\",\"rl\":\"FN20GE\",\"sa\":223,\"ra\":291,\"b\":\"" + bands[i % 4] + "\"}");
    }
    return list;
}

// JSON payload to accepted key and report: the figure to hold is 330,000 a second. The
// argument is the number of distinct reports gone through in turn: 64 stay in the caches, a
// million are a day of reports as they really arrive.
void intakeFromPayload(benchmark::State &state)
{
    const QList<QByteArray> list = payloads(int(state.range(0)));
    const QString ownCall = QStringLiteral("G6EES");
    qsizetype i = 0;
    for (auto _ : state) {
        auto result = intakeSpot(list[i++ % list.size()], ownCall, kNow);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intakeFromPayload)->Arg(64)->Arg(1'000'000);

void parsePayloadOnly(benchmark::State &state)
{
    const QList<QByteArray> list = payloads(int(state.range(0)));
    qsizetype i = 0;
    for (auto _ : state) {
        auto fields = readSpotPayload(list[i++ % list.size()]);
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parsePayloadOnly)->Arg(64)->Arg(1'000'000);

void intakeOfParsedSpot(benchmark::State &state)
{
    const QList<QByteArray> list = payloads();
    QList<std::optional<SpotFields>> objects;
    for (const QByteArray &payload : list)
        objects.append(readSpotPayload(payload));
    const QString ownCall = QStringLiteral("G6EES");
    qsizetype i = 0;
    for (auto _ : state) {
        auto result = intakeSpot(objects[i++ % objects.size()], ownCall, kNow);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intakeOfParsedSpot);

// A burst of 64 PUBLISH packets in one WebSocket message, split into packets.
void splitPublishBurst(benchmark::State &state)
{
    QByteArray burst;
    for (const QByteArray &payload : payloads())
        burst += mqttPacket(0x30, mqttString(u"pskr/filter/v2/17m/FT8/G6EES/KB3Z/IO91FM/FN20GE/223/291") + payload);
    MqttFramer framer;
    for (auto _ : state) {
        framer.append(burst);
        int packets = 0;
        for (auto next = framer.next(); next && next->has_value(); next = framer.next())
            ++packets;
        benchmark::DoNotOptimize(packets);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(splitPublishBurst);

} // namespace

BENCHMARK_MAIN();
