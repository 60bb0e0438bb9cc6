/*
 * Sends the records of a receive-log file over UDP again, at their recorded spacing, a multiple of
 * it, or back to back. runReplay checks the options and resolves the destination before it opens
 * the socket, then lets forEachLogRecord drive the sending. For each record the callback advances
 * a running offset, waits for that moment and sends. A failed send is reported and counted without
 * ending the run, but turns the exit status to 1.
 */
#include "Commands.h"

#include "Json.h"
#include "ReceiveLogFile.h"
#include "UdpTool.h"
#include "common/QuitOnSignal.h"
#include "udp/Sockets.h"

#include <QCommandLineParser>

#include <netdb.h>
#include <sys/socket.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace quorvel {

namespace {

std::optional<UDPPeer> resolveDestination(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    // Refuses both a missing colon (-1) and an empty host (0). In "localhost:2238" the colon is at
    // 9, which leaves "localhost" and "2238".
    if (colon <= 0)
        return std::nullopt;
    const auto port = portNumber(text.sliced(colon + 1), 1);
    if (!port)
        return std::nullopt;
    addrinfo hints = {};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(text.left(colon).toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // The address has to be read before freeaddrinfo releases the list; the first result is taken.
    UDPPeer peer = sockets::peerOf(*reinterpret_cast<const sockaddr_in *>(found->ai_addr));
    ::freeaddrinfo(found);
    // The lookup was made without a service, so the port is filled in here.
    peer.port = *port;
    return peer;
}

int runReplay(const QCommandLineParser &parser)
{
    // Asked with isSet because --speed has the default "1" and so has a value even when it is not
    // given.
    if (parser.isSet("speed") && parser.isSet("fast"))
        return usageError("replay", "--speed and --fast exclude each other");
    bool numeric = false;
    const double speed = parser.value("speed").toDouble(&numeric);
    if (!numeric || !std::isfinite(speed) || speed <= 0)
        return usageError("replay", QStringLiteral("--speed needs a number above 0, not \"%1\"").arg(parser.value("speed")));
    const auto destination = resolveDestination(parser.value("to"));
    if (!destination)
        return usageError("replay", QStringLiteral("--to: \"%1\" is not an IPv4 HOST:PORT").arg(parser.value("to")));
    int fd = sockets::openDatagramSocket();
    if (fd < 0) {
        printError(QStringLiteral("replay: ") + SystemError::fromErrno().description());
        return 1;
    }

    const bool fast = parser.isSet("fast");
    // Ctrl-C stops between two datagrams; the summary still says how many went out.
    const QuitOnSignal quitOnSignal;
    using Clock = std::chrono::steady_clock;
    // Due times count from this one moment instead of from the previous send, so the time spent
    // sending does not add up over a long log.
    const Clock::time_point begin = Clock::now();
    std::optional<Timestamp> previous;
    std::chrono::duration<double, std::milli> offset{0};
    qint64 sent = 0, failed = 0;
    const bool read = forEachLogRecord(parser.positionalArguments().first(), [&](const UDPLogFormat::Record &record,
                                                                                 int number) {
        // The callback cannot stop forEachLogRecord, so after a signal the remaining records are
        // read but skipped.
        if (QuitOnSignal::signalled())
            return;
        // Spacing between consecutive records; a record dated before its predecessor goes at once.
        if (previous && record.received > *previous)
            offset += std::chrono::duration<double, std::milli>(record.received - *previous) / speed;
        // Keeps the latest time seen. With records at 10, 8 and 12 s, the second goes at once and
        // the third adds 2 s, not 4; at --speed 2 it adds 1 s.
        if (!previous || record.received > *previous)
            previous = record.received;
        if (!fast) {
            // In short steps, so that an interruption is seen while waiting for a distant record.
            const Clock::time_point due = begin + std::chrono::duration_cast<Clock::duration>(offset);
            while (Clock::now() < due && !QuitOnSignal::signalled())
                std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(50)));
            if (QuitOnSignal::signalled())
                return;
        }
        if (const auto error = sockets::sendDatagram(fd, record.datagram, *destination)) {
            printError(QStringLiteral("line %1: not sent: %2").arg(number).arg(error->description()));
            ++failed;
        } else {
            ++sent;
        }
    });
    // Closed before the result is checked, so the descriptor is released on both paths.
    sockets::closeDescriptor(fd);
    if (!read)
        return 1;
    printLine(JsonObject().add("sent", sent).add("failed", failed).add("interrupted", QuitOnSignal::signalled()).line());
    // An interruption alone is no failure: the status stays 0 if every attempted send worked.
    return failed == 0 ? 0 : 1;
}

} // namespace

ToolCommand replayCommand()
{
    return {.name = "replay",
            .group = CommandGroup::udp,
            .summary = "Send the datagrams of a receive-log file again, keeping their spacing.",
            .description = "Sends the datagrams of a receive-log file to a UDP address in their order, keeping the "
                           "spacing of their reception times, and prints how many were sent.",
            .arguments = {{"FILE", "A receive-log file.", ValueKind::file}},
            .options = {{"to", "HOST:PORT", "Where to send the datagrams.", {}, {}, true},
                        {"speed", "X", "Play the original spacing this many times faster.", "1"},
                        {"fast", {}, "Send back to back, ignoring the spacing."}},
            .examples = {"replay 2026-12-16.log --to 127.0.0.1:2238", "replay 2026-12-16.log --to 127.0.0.1:2238 --fast"},
            .run = runReplay};
}

} // namespace quorvel
