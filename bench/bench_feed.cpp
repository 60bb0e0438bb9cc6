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

// Reports as the feed sends them, for G6EES, sent a minute before kNow.
QList<QByteArray> payloads()
{
    const qint64 sent = millisSinceEpoch(kNow) / 1000 - 60;
    const char *receivers[] = {"KB3Z", "W1AW", "JA1XYZ", "VK2ABC", "DL9ZZ", "K1JT/P", "N0CALL", "G4ABC"};
    const char *bands[] = {"17m", "20m", "40m", "15m"};
    QList<QByteArray> list;
    for (int i = 0; i < 64; ++i) {
        list.append(QByteArrayLiteral("{\"sq\":7164882") + QByteArray::number(2779 + i)
                    + ",\"f\":18101342,\"md\":\"FT8\",\"rp\":" + QByteArray::number(-20 + i % 25) + ",\"t\":"
                    + QByteArray::number(sent) + ",\"t_tx\":" + QByteArray::number(sent)
                    + ",\"sc\":\"G6EES\",\"sl\":\"IO91FM\",\"rc\":\"" + receivers[i % 8]
                    + "\",\"rl\":\"FN20GE\",\"sa\":223,\"ra\":291,\"b\":\"" + bands[i % 4] + "\"}");
    }
    return list;
}

// JSON payload to accepted key and report: the figure to hold is 300,000 a second.
void intakeFromPayload(benchmark::State &state)
{
    const QList<QByteArray> list = payloads();
    const QString ownCall = QStringLiteral("G6EES");
    qsizetype i = 0;
    for (auto _ : state) {
        auto result = intakeSpot(spotObject(list[i++ % list.size()]), ownCall, kNow);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(intakeFromPayload);

void parsePayloadOnly(benchmark::State &state)
{
    const QList<QByteArray> list = payloads();
    qsizetype i = 0;
    for (auto _ : state) {
        auto object = spotObject(list[i++ % list.size()]);
        benchmark::DoNotOptimize(object);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(parsePayloadOnly);

void intakeOfParsedSpot(benchmark::State &state)
{
    const QList<QByteArray> list = payloads();
    QList<std::optional<QJsonObject>> objects;
    for (const QByteArray &payload : list)
        objects.append(spotObject(payload));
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
