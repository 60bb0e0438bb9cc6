// Reading WSJT-X datagrams and analysing decoded texts: the work done for every datagram.

#include "radio/Maidenhead.h"
#include "radio/MessageText.h"
#include "support/DatagramBuilder.h"
#include "support/Fixtures.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <benchmark/benchmark.h>

using namespace quorvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// Fixed instead of read from the clock, so every run parses with the same capture time and no
// clock call is timed.
const Timestamp kCaptured = timestampFromMillis(1797402541934);

// Header, message and Reply, as the pipeline reads every datagram.
void readDecodeDatagram(benchmark::State &state)
{
    // Loaded before the loop, so file access stays out of the measured time.
    const QByteArray datagram = test::loadFixture("wsjtx-2.6.1/decode_report_to_us.hex").datagram;
    for (auto _ : state) {
        auto header = WireHeader::read(datagram);
        auto message = UDPMessage::read(datagram, kCaptured);
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(message);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readDecodeDatagram);

// A million distinct Decode datagrams (a night of decodes) in turn, far beyond the caches; the
// Reply is built for every one, as if each station were called.
void readManyDistinctDecodes(benchmark::State &state)
{
    QList<QByteArray> datagrams;
    datagrams.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        // The call alone repeats after 10 * 26^3 = 175,760 values: i = 0 and i = 175,760 both give
        // K0AAA. The time below keeps the datagrams distinct, since the largest, 999,999 * 86 =
        // 85,999,914 ms, is still under a day and does not wrap.
        const QString call = u"K%1%2%3%4"_s.arg(i % 10).arg(QChar(u'A' + i / 10 % 26)).arg(QChar(u'A' + i / 260 % 26))
                                 .arg(QChar(u'A' + i / 6760 % 26));
        datagrams.append(test::decodeDatagram({.timeMillis = quint32(i) * 86u % 86'400'000u,
                                               .snr = -24 + i % 40,
                                               .message = u"CQ "_s + call + u" FN42"_s}));
    }
    qsizetype i = 0;
    for (auto _ : state) {
        // The modulo starts the list over when the library asks for more iterations than there are
        // datagrams.
        const QByteArray &datagram = datagrams[i++ % datagrams.size()];
        auto header = WireHeader::read(datagram);
        auto message = UDPMessage::read(datagram, kCaptured);
        // Needs every datagram to read back as a Decode: std::get throws on any other content.
        auto reply = std::get<Decode>(message->content).replyPacket();
        benchmark::DoNotOptimize(header);
        benchmark::DoNotOptimize(reply);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readManyDistinctDecodes);

void analyseDecodeText(benchmark::State &state)
{
    // Texts of different shapes taken in turn, so the reported time is a mean over the five and
    // not the cost of any one.
    const QString texts[] = {u"CQ K1ABC FN42"_s, u"W9XYZ K1ABC -12"_s, u"CQ POTA K1ABC FN42"_s,
                             u"W9XYZ K1ABC RR73"_s, u"DL1ABC <PJ4/K1ABC> R-05"_s};
    std::size_t i = 0;
    for (auto _ : state) {
        auto analysis = analyseMessage(texts[i++ % std::size(texts)]);
        benchmark::DoNotOptimize(analysis);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(analyseDecodeText);

void locatorParseAndPath(benchmark::State &state)
{
    // Parsed once outside the loop; each iteration pays for one parse, of the lower-case locator,
    // and one path.
    const auto home = Maidenhead::parse(u"JO62QM");
    for (auto _ : state) {
        auto locator = Maidenhead::parse(u"fn42");
        auto path = home->path(*locator);
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(locatorParseAndPath);

} // namespace

// The library's own main creates no QCoreApplication, so nothing measured here may depend on an
// event loop.
BENCHMARK_MAIN();
