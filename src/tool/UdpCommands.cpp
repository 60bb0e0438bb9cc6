/*
 * Implements the commands that receive, decode, resend and count WSJT-X datagrams over UDP.
 * Listening and the benchmark set a callback on a UDPInput and then run the event loop, which
 * calls it for each datagram; decoding a log and replaying it walk the file line by line without
 * an event loop. Results go to standard output as JSON lines and everything else to standard
 * error. Status 2 stands for a usage mistake and 1 for a failure while running. udpCommands ties
 * the run functions to the options they read by name.
 */
#include "Commands.h"

#include "DatagramJson.h"
#include "Json.h"
#include "Lines.h"
#include "app/SessionBands.h"
#include "common/QuitOnSignal.h"
#include "radio/BandPlan.h"
#include "radio/TextRules.h"
#include "udp/ReceiveSummary.h"
#include "udp/Sockets.h"
#include "udp/UDPDailyLog.h"
#include "udp/UDPForwarder.h"
#include "udp/UDPInput.h"
#include "udp/UDPLogFormat.h"
#include "wsjtx/ReplyWire.h"
#include "wsjtx/UDPMessage.h"
#include "wsjtx/WireHeader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSocketNotifier>
#include <QTimer>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

namespace quorvel {

namespace {

Timestamp currentTime()
{
    return timestampFromMillis(QDateTime::currentMSecsSinceEpoch());
}

// Callers pass 0 as lowest where the system may pick a free port to listen on, and 1 where the
// port is a destination. The limit of 65535 is what lets the result fit quint16.
std::optional<quint16> portNumber(const QString &text, quint64 lowest)
{
    const auto port = parseUnsigned(text, 65535);
    if (!port || *port < lowest)
        return std::nullopt;
    return quint16(*port);
}

// The receive log's summary of a datagram, as the application writes it: the header, and for
// Status and Decode their main fields. A decode's band is the one of its instance's last Status.
class LogSummary final {
public:
    // Datagrams must be passed in the order of their arrival, because a Status files the band that
    // later Decodes of the same session look up. When reading fails part of the way, the summary
    // built so far is returned.
    QString of(const QByteArray &datagram, const UDPPeer &peer, Timestamp received)
    {
        const auto header = WireHeader::read(datagram);
        if (!header)
            return ReceiveSummary::unparsed();
        QString summary = ReceiveSummary::header(header->type, header->id);
        // Type 0 is the Heartbeat, for which the header is the whole summary.
        if (header->type == 0)
            return summary;
        const auto message = UDPMessage::read(datagram, received);
        if (!message)
            return summary;
        // The key joins sender and id, so two instances that use the same id at different
        // addresses do not take over each other's band.
        const QString session = peer.identifier() + u'|' + header->id;
        if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
            summary += ReceiveSummary::status(status->frequency, status->mode);
            m_bands.file(session, status->frequency, status->mode, false);
        } else if (const auto *decode = std::get_if<Decode>(&message->content)) {
            summary += ReceiveSummary::decode(*decode, m_bands.band(session));
        }
        return summary;
    }

private:
    SessionBands m_bands;
};

// Calls perRecord(record, lineNumber) for each record of a receive-log file in order. Header
// and blank lines are skipped, malformed lines reported with their number. False when the
// file cannot be read.
template <class PerRecord>
bool forEachLogRecord(const QString &path, PerRecord perRecord)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path + QStringLiteral(": ") + file.errorString());
        return false;
    }
    // perRecord returns nothing and so cannot end the walk; a caller that wants to stop has to
    // return early for each remaining record, as runReplay does.
    forEachLine(file, [&](const QString &text, int number) {
        if (UDPLogFormat::isComment(text))
            return;
        const auto record = UDPLogFormat::parseLine(text);
        if (!record) {
            printError(QStringLiteral("%1: line %2: %3").arg(path).arg(number).arg(record.error()));
            return;
        }
        perRecord(*record, number);
    });
    // Malformed lines do not change the result: true only says that the file could be opened and
    // walked through.
    return true;
}

std::optional<UDPPeer> resolveDestination(const QString &text)
{
    // "localhost:2238" splits into the host and port 2238. The test for 0 or less rejects both a
    // missing colon (-1) and an empty host (0).
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    const auto port = portNumber(text.sliced(colon + 1), 1);
    if (!port)
        return std::nullopt;
    addrinfo hints = {};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(text.left(colon).toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // The address has to be taken before freeaddrinfo releases the list; only its first entry is
    // used. No service was given to getaddrinfo, so the port is filled in afterwards.
    UDPPeer peer = sockets::peerOf(*reinterpret_cast<const sockaddr_in *>(found->ai_addr));
    ::freeaddrinfo(found);
    peer.port = *port;
    return peer;
}

// All options are checked before any socket is opened, so a usage mistake has no side effects. The
// objects made after that are locals which the callbacks hold by reference, so the input must be
// stopped before this function returns.
int runListen(const QCommandLineParser &parser)
{
    const auto port = portNumber(parser.value("port"), 0);
    if (!port)
        return usageError("listen", "--port needs a number from 0 to 65535");
    const QHash<QString, int> modes{{"local", UDPInput::kLocal}, {"unicast", UDPInput::kUnicast},
                                    {"multicast", UDPInput::kMulticast}};
    if (!modes.contains(parser.value("mode")))
        return usageError("listen", "--mode is local, unicast or multicast");
    const int mode = modes.value(parser.value("mode"));
    std::optional<quint16> forwardPort;
    if (parser.isSet("forward")) {
        forwardPort = portNumber(parser.value("forward"), 1);
        if (!forwardPort)
            return usageError("listen", "--forward PORT needs a port from 1 to 65535");
    }
    QString logFolder;
    if (parser.isSet("log")) {
        const QFileInfo folder(parser.value("log"));
        if (!folder.isDir())
            return usageError("listen", QStringLiteral("--log: %1 is not a folder").arg(parser.value("log")));
        // Kept as an absolute path, so that the error line of the log names the folder in full.
        logFolder = folder.absoluteFilePath();
    }
    const std::optional<QString> ownCall = ownCallOption(parser);

    UDPForwarder forwarder;
    if (forwardPort) {
        if (const auto error = forwarder.start(*forwardPort)) {
            printError(UDPInput::openFailureText(*error).en);
            return 1;
        }
    }
    UDPDailyLog log(nullptr);
    if (!logFolder.isEmpty()) {
        log.configure(true, logFolder);
        log.onError = [&](const QString &message) { printError(message + QStringLiteral(": ") + logFolder); };
    }

    UDPInput input;
    LogSummary summary;
    // Set before start(), so that no datagram can arrive without a handler.
    input.onData = [&](const QByteArray &datagram, const UDPPeer &peer) {
        // Taken once, so that the printed line and the log entry carry the same time.
        const Timestamp received = currentTime();
        // Forwarding comes before any reading, so datagrams that cannot be parsed are passed on as
        // well. A failure is printed, and the datagram is still answered, shown and logged.
        if (const auto error = forwarder.send(datagram))
            printError(UDPForwarder::failureText(*error).en);
        const auto header = WireHeader::read(datagram);
        if (header && header->type == 0) {
            // Answered like the application does: from the listening socket, errors ignored.
            if (const auto answer = ReplyWire::heartbeat(datagram))
                input.send(*answer, peer);
        }
        printLine(describeDatagram(datagram, received, ownCall)
                      .add("peer", peer.identifier())
                      .add("received", isoUtcMillis(received))
                      .line());
        // The summary is built only while logging, since it is needed nowhere else; its memory of
        // bands is then fed with every datagram that is logged.
        if (log.enabled())
            log.record(datagram, peer.identifier(), summary.of(datagram, peer, received), received);
    };

    // Has to live as long as the event loop runs: nothing else in this command ends the loop.
    const QuitOnSignal quitOnSignal;
    const QString group = trimmed(parser.value("group"));
    if (const auto error = input.start(*port, mode, group, trimmed(parser.value("interface")))) {
        printError(UDPInput::openFailureText(*error).en);
        return 1;
    }
    const QString address = mode == UDPInput::kLocal ? QStringLiteral("127.0.0.1")
                          : mode == UDPInput::kMulticast ? group
                                                         : QStringLiteral("0.0.0.0");
    // Shows the port really bound, which differs from the one asked for when that was 0. It goes
    // to standard error so that standard output holds nothing but JSON lines.
    printError(QStringLiteral("listening on %1:%2").arg(address).arg(input.boundPort()));
    QCoreApplication::exec();

    // The input stops first, so no datagram can reach the forwarder or the log after they have
    // been shut down or flushed.
    input.stop();
    forwarder.stop();
    log.flush();
    return 0;
}

} // namespace

// Describes each datagram with the reception time stored in the log, not the present one, and
// passes the stored source and summary on as they stand. Lines that cannot be parsed are reported
// but still give status 0; only an unreadable file gives 1.
int runDecodeLog(const QString &file, const std::optional<QString> &ownCall)
{
    const bool read = forEachLogRecord(file, [&](const UDPLogFormat::Record &record, int) {
        printLine(describeDatagram(record.datagram, record.received, ownCall)
                      .add("received", isoUtcMillis(record.received))
                      .add("source", record.source)
                      .add("summary", record.summary)
                      .line());
    });
    return read ? 0 : 1;
}

namespace {

int runReplay(const QCommandLineParser &parser)
{
    // isSet() ignores the default of --speed, so --fast alone does not count as a conflict.
    if (parser.isSet("speed") && parser.isSet("fast"))
        return usageError("replay", "--speed and --fast exclude each other");
    bool numeric = false;
    const double speed = parser.value("speed").toDouble(&numeric);
    if (!numeric || !std::isfinite(speed) || speed <= 0)
        return usageError("replay", QStringLiteral("--speed needs a number above 0, not \"%1\"").arg(parser.value("speed")));
    const auto destination = resolveDestination(parser.value("to"));
    if (!destination)
        return usageError("replay", QStringLiteral("--to: \"%1\" is not an IPv4 HOST:PORT").arg(parser.value("to")));
    // From here to closeDescriptor there is no other way out of the function, so the socket is
    // closed on success, on interruption and when the file cannot be read.
    int fd = sockets::openDatagramSocket();
    if (fd < 0) {
        printError(QStringLiteral("replay: ") + SystemError::fromErrno().description());
        return 1;
    }

    const bool fast = parser.isSet("fast");
    // Ctrl-C stops between two datagrams; the summary still says how many went out.
    const QuitOnSignal quitOnSignal;
    using Clock = std::chrono::steady_clock;
    // Every send time is counted from this one moment, so the time spent on reading and sending
    // does not add up over a long file.
    const Clock::time_point begin = Clock::now();
    std::optional<Timestamp> previous;
    std::chrono::duration<double, std::milli> offset{0};
    qint64 sent = 0, failed = 0;
    // first() is valid because parseAndRun has already insisted on the FILE argument.
    const bool read = forEachLogRecord(parser.positionalArguments().first(), [&](const UDPLogFormat::Record &record,
                                                                                 int number) {
        if (QuitOnSignal::signalled())
            return;
        // Spacing between consecutive records; a record dated before its predecessor goes at once.
        if (previous && record.received > *previous)
            offset += std::chrono::duration<double, std::milli>(record.received - *previous) / speed;
        // previous only moves forward, or a gap would be counted twice. With records at seconds 0,
        // 4, 2 and 6 and speed 2, the offsets are 0, 2000, 2000 and 3000 ms; falling back to
        // second 2 would make the last one 4000.
        if (!previous || record.received > *previous)
            previous = record.received;
        if (!fast) {
            // In short steps, so that an interruption is seen while waiting for a distant record.
            const Clock::time_point due = begin + std::chrono::duration_cast<Clock::duration>(offset);
            while (Clock::now() < due && !QuitOnSignal::signalled())
                std::this_thread::sleep_until(std::min(due, Clock::now() + std::chrono::milliseconds(50)));
            // The wait can also end because of a signal, and the record is then not due yet and
            // must not be sent.
            if (QuitOnSignal::signalled())
                return;
        }
        // A failed send is counted and the replay goes on with the next record.
        if (const auto error = sockets::sendDatagram(fd, record.datagram, *destination)) {
            printError(QStringLiteral("line %1: not sent: %2").arg(number).arg(error->description()));
            ++failed;
        } else {
            ++sent;
        }
    });
    sockets::closeDescriptor(fd);
    if (!read)
        return 1;
    // Not reached when the file could not be read. An interruption shows up in this line but does
    // not change the status, which depends on failed sends alone.
    printLine(JsonObject().add("sent", sent).add("failed", failed).add("interrupted", QuitOnSignal::signalled()).line());
    return failed == 0 ? 0 : 1;
}

int runBenchWsjtxUdp(const QCommandLineParser &parser)
{
    const auto port = portNumber(parser.positionalArguments().first(), 0);
    if (!port)
        return usageError("bench wsjtx-udp", "PORT is a number from 0 to 65535");
    UDPInput input;
    qint64 decodes = 0;
    QElapsedTimer clock;
    // -1 means no datagram yet, as 0 ms is a possible reading of the clock.
    qint64 first = -1, last = -1; // ms on clock of the first and the latest datagram
    input.onData = [&](const QByteArray &datagram, const UDPPeer &) {
        // Read as the pipeline reads every datagram: header, then the message at the current time.
        last = clock.elapsed();
        if (first < 0)
            first = last;
        // Datagrams that cannot be read have already moved first and last, so they count towards
        // the time span though not towards the decodes.
        if (!WireHeader::read(datagram))
            return;
        const auto message = UDPMessage::read(datagram, currentTime());
        if (message && std::holds_alternative<Decode>(message->content))
            ++decodes;
    };
    const QuitOnSignal quitOnSignal;
    // Must run before the input starts, because the callback reads the clock.
    clock.start();
    if (const auto error = input.start(*port, UDPInput::kLocal)) {
        printError(UDPInput::openFailureText(*error).en);
        return 1;
    }
    printLine(JsonObject().add("listening", input.boundPort()).line());
    // Waits for the first datagram as long as it takes; ends one second after the latest.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        // Checked every 50 ms, so the run ends between 1000 and about 1050 ms after the latest
        // datagram.
        if (last >= 0 && clock.elapsed() - last >= 1000)
            QCoreApplication::quit();
    });
    idle.start(50);
    QCoreApplication::exec();
    input.stop();

    // The span runs from the first to the latest datagram, without the idle second: 3000 decodes
    // between 200 and 1700 ms give 1.5 s and 2000 per second. A single datagram has no span, and
    // its rate is reported as 0 instead of dividing by zero.
    const double seconds = last > first ? double(last - first) / 1000.0 : 0.0;
    printLine(JsonObject()
                  .add("decodes", decodes)
                  .add("decodes_per_s", seconds > 0 ? double(decodes) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace

// Option entries are positional: name, value name, description, default value, default text,
// required, kind, choices. An empty {} keeps a place, and as the value name it makes the option a
// switch, as for --fast. The names must match the strings the run functions ask the parser for,
// and the order here is the order shown within a group.
QList<ToolCommand> udpCommands()
{
    return {
        {.name = "listen",
         .group = CommandGroup::udp,
         .summary = "Open the UDP input as the application does and print every datagram.",
         .description = "Opens the UDP input as the application does, answers Heartbeats, forwards and logs as "
                        "asked, and prints what arrives, one JSON line per datagram, until interrupted. The "
                        "address it listens on goes to standard error.",
         .options = {{"port", "N", "The UDP port to listen on; 0 takes any free one.", {}, {}, true},
                     {"mode", "MODE", "local (127.0.0.1), unicast (all interfaces) or multicast.", "local", {}, false,
                      ValueKind::choice, {"local", "unicast", "multicast"}},
                     {"group", "G", "The multicast group (multicast mode).", "224.0.0.73"},
                     {"interface", "IP", "The interface address for the multicast group; 0.0.0.0 lets the system choose.",
                      "0.0.0.0"},
                     {"own", "CALL", "The operator's callsign, for the fields that compare a message with it.", {},
                      "no comparison"},
                     {"log", "DIR", "Write the daily receive log into this folder.", {}, "no log", false,
                      ValueKind::folder},
                     {"forward", "PORT", "Forward every datagram unchanged to 127.0.0.1:PORT.", {}, "no forwarding"}},
         .examples = {"listen --port 2238 --own DL1ABC", "listen --port 2238 --forward 2237 --log ~/udp-logs"},
         .run = runListen},
        {.name = "replay",
         .group = CommandGroup::udp,
         .summary = "Send the datagrams of a receive-log file again, keeping their spacing.",
         .description = "Sends the datagrams of a receive-log file to a UDP address in their order, keeping the "
                        "spacing of their reception times, and prints how many were sent.",
         .arguments = {{"FILE", "A receive-log file.", ValueKind::file}},
         .options = {{"to", "HOST:PORT", "Where to send the datagrams.", {}, {}, true},
                     {"speed", "X", "Play the original spacing this many times faster.", "1"},
                     {"fast", {}, "Send back to back, ignoring the spacing."}},
         .examples = {"replay 2026-12-16.log --to 127.0.0.1:2238", "replay 2026-12-16.log --to 127.0.0.1:2238 --fast"},
         .run = runReplay},
        {.name = "bench wsjtx-udp",
         .group = CommandGroup::bench,
         .summary = "Count the decodes a live UDP stream delivers, and their rate.",
         .description = "Listens on 127.0.0.1:PORT, reads every datagram as the pipeline does and, one second after "
                        "the latest, prints the number of decodes and decodes per second.",
         .arguments = {{"PORT", "The UDP port to listen on; 0 takes any free one."}},
         .examples = {"bench wsjtx-udp 2238"},
         .run = runBenchWsjtxUdp},
    };
}

} // namespace quorvel
