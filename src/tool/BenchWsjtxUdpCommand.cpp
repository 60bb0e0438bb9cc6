/*
 * Listens on a local UDP port, counts the decodes that arrive and prints their rate once the
 * stream has been silent for a second. The receive callback and an idle timer share the times of
 * the first and latest datagram, and the timer ends the event loop. The clock must run before the
 * socket opens, because the callback reads it.
 */
#include "Commands.h"

#include "Json.h"
#include "UdpTool.h"
#include "common/QuitOnSignal.h"
#include "udp/UDPInput.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace quorvel {

namespace {

int runBenchWsjtxUdp(const QCommandLineParser &parser)
{
    const auto port = portNumber(parser.positionalArguments().first(), 0);
    if (!port)
        return usageError("bench wsjtx-udp", "PORT is a number from 0 to 65535");
    UDPInput input;
    qint64 decodes = 0;
    QElapsedTimer clock;
    // -1 stands for "none yet", since 0 is a possible clock reading.
    qint64 first = -1, last = -1; // ms on clock of the first and the latest datagram
    // Captures the local variables by reference, so the input must not deliver anything after this
    // function has returned.
    input.onData = [&](const QByteArray &datagram, const UDPPeer &) {
        // Read as the pipeline reads every datagram: header, then the message at the current time.
        last = clock.elapsed();
        if (first < 0)
            first = last;
        // The times were already noted above, so an unreadable datagram still prolongs the wait
        // and widens the measured span, though it adds no decode.
        if (!WireHeader::read(datagram))
            return;
        const auto message = UDPMessage::read(datagram, currentTime());
        if (message && std::holds_alternative<Decode>(message->content))
            ++decodes;
    };
    const QuitOnSignal quitOnSignal;
    clock.start();
    if (const auto error = input.start(*port, UDPInput::kLocal)) {
        printError(UDPInput::openFailureText(*error).en);
        return 1;
    }
    // Prints the port actually bound, which is how a caller learns the number when PORT was 0.
    printLine(JsonObject().add("listening", input.boundPort()).line());
    // Waits for the first datagram as long as it takes; ends one second after the latest.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        // The first condition keeps the loop waiting while nothing has arrived. With a check every
        // 50 ms, the end comes roughly 1000 to 1050 ms after the latest datagram.
        if (last >= 0 && clock.elapsed() - last >= 1000)
            QCoreApplication::quit();
    });
    idle.start(50);
    QCoreApplication::exec();
    input.stop();

    // The span runs from the first to the latest datagram and leaves out the silent second. 3000
    // decodes between 200 ms and 2200 ms give 1500 per second; a single datagram has no span and
    // gives a rate of 0.
    const double seconds = last > first ? double(last - first) / 1000.0 : 0.0;
    printLine(JsonObject()
                  .add("decodes", decodes)
                  .add("decodes_per_s", seconds > 0 ? double(decodes) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace

ToolCommand benchWsjtxUdpCommand()
{
    return {.name = "bench wsjtx-udp",
            .group = CommandGroup::bench,
            .summary = "Count the decodes a live UDP stream delivers, and their rate.",
            .description = "Listens on 127.0.0.1:PORT, reads every datagram as the pipeline does and, one second after "
                           "the latest, prints the number of decodes and decodes per second.",
            .arguments = {{"PORT", "The UDP port to listen on; 0 takes any free one."}},
            .examples = {"bench wsjtx-udp 2238"},
            .run = runBenchWsjtxUdp};
}

} // namespace quorvel
