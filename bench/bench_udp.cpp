// Receiving WSJT-X datagrams on a real loopback socket: how many ~70-byte decodes a second reach
// onData on the main thread without loss, and how large a back-to-back burst arrives whole.
// Each delivered datagram is read as the pipeline reads it (header, then message).

#include "LoopbackSender.h"
#include "support/DatagramBuilder.h"
#include "udp/UDPInput.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTimer>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

struct Outcome {
    qint64 sent = 0;
    qint64 delivered = 0;
    qint64 decodes = 0;
    double seconds = 0;     // first send to last delivery
    double sendSeconds = 0; // first send to last send

    // Nothing lost, at the asked-for rate: a sender that could not keep up proves nothing.
    bool lossless(double rate) const
    {
        return delivered == sent && (rate <= 0 || double(sent) / sendSeconds >= 0.95 * rate);
    }
};

// count datagrams at rate per second (0: back to back) from a sender thread into a UDPInput
// whose deliveries the main thread processes meanwhile.
Outcome receive(qint64 count, double rate)
{
    const QByteArray datagram = test::decodeDatagram({.message = QStringLiteral("CQ K1ABC FN42")});
    Outcome outcome;
    UDPInput input;
    QElapsedTimer clock;
    qint64 lastDelivery = 0;
    input.onData = [&](const QByteArray &data, const UDPPeer &) {
        ++outcome.delivered;
        lastDelivery = clock.elapsed();
        if (!WireHeader::read(data))
            return;
        const auto message = UDPMessage::read(data, timestampFromMillis(QDateTime::currentMSecsSinceEpoch()));
        if (message && std::holds_alternative<Decode>(message->content))
            ++outcome.decodes;
    };
    if (input.start(0, UDPInput::kLocal))
        return outcome;
    const quint16 port = input.boundPort();

    std::atomic<bool> senderDone{false};
    double sendSeconds = 0; // written by the sender before senderDone
    clock.start();
    std::thread sender([&] {
        const int fd = bench::loopbackSender(port);
        const auto begin = std::chrono::steady_clock::now();
        qint64 i = 0;
        while (i < count) {
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            const qint64 due = rate > 0 ? std::min(count, qint64(elapsed * rate) + 1) : count;
            for (; i < due; ++i)
                ::send(fd, datagram.constData(), size_t(datagram.size()), 0);
            if (i < count)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        sendSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        ::close(fd);
        senderDone = true;
    });
    const qint64 idleLimitMs = 300;
    while (outcome.delivered < count) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (senderDone && clock.elapsed() - lastDelivery > idleLimitMs)
            break;
    }
    sender.join();
    outcome.sent = count;
    outcome.sendSeconds = sendSeconds;
    outcome.seconds = double(lastDelivery) / 1000.0;
    return outcome;
}

void report(benchmark::State &state, const Outcome &outcome)
{
    state.counters["sent"] = double(outcome.sent);
    state.counters["delivered"] = double(outcome.delivered);
    state.counters["lost"] = double(outcome.sent - outcome.delivered);
    state.counters["sent_per_s"] = outcome.sendSeconds > 0 ? double(outcome.sent) / outcome.sendSeconds : 0;
    state.counters["decodes_per_s"] = outcome.seconds > 0 ? double(outcome.decodes) / outcome.seconds : 0;
}

// One second of traffic at the given rate.
void sustainedRate(benchmark::State &state)
{
    Outcome outcome;
    for (auto _ : state)
        outcome = receive(state.range(0), double(state.range(0)));
    report(state, outcome);
}
BENCHMARK(sustainedRate)->Arg(20000)->Arg(50000)->Arg(70000)->Arg(100000)->Arg(150000)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void burst(benchmark::State &state)
{
    Outcome outcome;
    for (auto _ : state)
        outcome = receive(state.range(0), 0);
    report(state, outcome);
}
BENCHMARK(burst)->Arg(1000)->Arg(3000)->Arg(10000)->Arg(30000)->Arg(60000)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest value in [low, high] for which lossless(value) holds, by bisection; 0 when none.
template <class Lossless>
qint64 largestLossless(qint64 low, qint64 high, qint64 step, Lossless lossless)
{
    qint64 best = 0;
    while (high - low >= step) {
        const qint64 middle = (low + high) / 2;
        if (lossless(middle)) {
            best = middle;
            low = middle;
        } else {
            high = middle;
        }
    }
    return best;
}

void highestLosslessRate(benchmark::State &state)
{
    qint64 best = 0;
    for (auto _ : state)
        best = largestLossless(10000, 400000, 5000, [](qint64 rate) {
            return receive(rate, double(rate)).lossless(double(rate));
        });
    state.counters["per_s"] = double(best);
}
BENCHMARK(highestLosslessRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void largestWholeBurst(benchmark::State &state)
{
    qint64 best = 0;
    for (auto _ : state)
        best = largestLossless(1000, 200000, 1000, [](qint64 count) {
            return receive(count, 0).lossless(0);
        });
    state.counters["datagrams"] = double(best);
}
BENCHMARK(largestWholeBurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// A flood of small datagrams for a few seconds, each delivery costing the main thread 10 µs as
// the pipeline's work does: the longest wait of a 50 ms timer (the one-second tick, the feed's
// watchdog) while the flood lasts. It should stay far below a second.
void timerGapUnderFlood(benchmark::State &state)
{
    qint64 longestGap = 0;
    qint64 delivered = 0;
    for (auto _ : state) {
        UDPInput input;
        input.onData = [&](const QByteArray &, const UDPPeer &) {
            ++delivered;
            std::this_thread::sleep_for(std::chrono::microseconds(10));
        };
        if (input.start(0, UDPInput::kLocal)) {
            state.SkipWithError("cannot open the UDP input");
            return;
        }
        const quint16 port = input.boundPort();
        std::atomic<bool> flooding{true};
        std::thread sender([&] {
            const int fd = bench::loopbackSender(port);
            const char small[40] = {};
            while (flooding.load())
                ::send(fd, small, sizeof small, 0);
            ::close(fd);
        });
        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        QTimer tick;
        tick.setInterval(50);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        tick.start();
        while (clock.elapsed() < state.range(0) * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        flooding = false;
        sender.join();
    }
    state.counters["longest_timer_gap_ms"] = double(longestGap);
    state.counters["delivered"] = double(delivered);
}
BENCHMARK(timerGapUnderFlood)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.udp.info=false"));
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
