#include "Commands.h"

#include "DatagramJson.h"
#include "Json.h"
#include "Lines.h"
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
    QString of(const QByteArray &datagram, const UDPPeer &peer, Timestamp received)
    {
        const auto header = WireHeader::read(datagram);
        if (!header)
            return ReceiveSummary::unparsed();
        QString summary = ReceiveSummary::header(header->type, header->id);
        if (header->type == 0)
            return summary;
        const auto message = UDPMessage::read(datagram, received);
        if (!message)
            return summary;
        const QString session = peer.identifier() + u'|' + header->id;
        if (const auto *status = std::get_if<UDPMessage::Status>(&message->content)) {
            summary += ReceiveSummary::status(status->frequency, status->mode);
            m_bands.insert(session, band(status->frequency));
        } else if (const auto *decode = std::get_if<Decode>(&message->content)) {
            summary += ReceiveSummary::decode(*decode, m_bands.value(session));
        }
        return summary;
    }

private:
    QHash<QString, std::optional<QString>> m_bands; // session → band of its last Status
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
    return true;
}

std::optional<UDPPeer> resolveDestination(const QString &text)
{
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return std::nullopt;
    const auto port = portNumber(text.sliced(colon + 1), 1);
    if (!port)
        return std::nullopt;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(text.left(colon).toUtf8().constData(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    UDPPeer peer = sockets::peerOf(*reinterpret_cast<const sockaddr_in *>(found->ai_addr));
    ::freeaddrinfo(found);
    peer.port = *port;
    return peer;
}

} // namespace

int runListen(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"port", "UDP port to listen on (0: any free one).", "N"});
    parser.addOption({"mode", "local (127.0.0.1, default), unicast (all interfaces) or multicast.", "MODE", "local"});
    parser.addOption({"group", "Multicast group.", "G", "224.0.0.73"});
    parser.addOption({"interface", "Interface address for the multicast group (0.0.0.0: automatic).", "IP", "0.0.0.0"});
    parser.addOption({"own", "The operator's callsign.", "CALL"});
    parser.addOption({"log", "Write the daily receive log into this folder.", "DIR"});
    parser.addOption({"forward", "Forward every datagram to 127.0.0.1:PORT.", "PORT"});
    if (!parseOptions(parser, "listen", args))
        return 2;
    const auto port = portNumber(parser.value("port"), 0);
    if (!parser.isSet("port") || !port) {
        printError("listen: --port N is required, N from 0 to 65535");
        return 2;
    }
    const QHash<QString, int> modes{{"local", UDPInput::kLocal}, {"unicast", UDPInput::kUnicast},
                                    {"multicast", UDPInput::kMulticast}};
    if (!modes.contains(parser.value("mode"))) {
        printError("listen: --mode is local, unicast or multicast");
        return 2;
    }
    const int mode = modes.value(parser.value("mode"));
    std::optional<quint16> forwardPort;
    if (parser.isSet("forward")) {
        forwardPort = portNumber(parser.value("forward"), 1);
        if (!forwardPort) {
            printError("listen: --forward PORT needs a port from 1 to 65535");
            return 2;
        }
    }
    QString logFolder;
    if (parser.isSet("log")) {
        const QFileInfo folder(parser.value("log"));
        if (!folder.isDir()) {
            printError(QStringLiteral("listen: %1 is not a folder").arg(parser.value("log")));
            return 2;
        }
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
    input.onData = [&](const QByteArray &datagram, const UDPPeer &peer) {
        const Timestamp received = currentTime();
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
        if (log.enabled())
            log.record(datagram, peer.identifier(), summary.of(datagram, peer, received), received);
    };

    const QuitOnSignal quitOnSignal;
    const QString group = trimmed(parser.value("group"));
    if (const auto error = input.start(*port, mode, group, trimmed(parser.value("interface")))) {
        printError(UDPInput::openFailureText(*error).en);
        return 1;
    }
    const QString address = mode == UDPInput::kLocal ? QStringLiteral("127.0.0.1")
                          : mode == UDPInput::kMulticast ? group
                                                         : QStringLiteral("0.0.0.0");
    printError(QStringLiteral("listening on %1:%2").arg(address).arg(input.boundPort()));
    QCoreApplication::exec();

    input.stop();
    forwarder.stop();
    log.flush();
    return 0;
}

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

int runReplay(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addPositionalArgument("FILE", "A receive-log file.");
    parser.addOption({"to", "Where to send the datagrams.", "HOST:PORT"});
    parser.addOption({"speed", "Play the original spacing this many times faster (default 1).", "X", "1"});
    parser.addOption({"fast", "Send back to back."});
    if (!parseOptions(parser, "replay", args))
        return 2;
    if (parser.positionalArguments().size() != 1 || !parser.isSet("to")) {
        printError("usage: quorvel-tool replay FILE --to HOST:PORT [--speed X | --fast]");
        return 2;
    }
    if (parser.isSet("speed") && parser.isSet("fast")) {
        printError("replay: --speed and --fast exclude each other");
        return 2;
    }
    bool numeric = false;
    const double speed = parser.value("speed").toDouble(&numeric);
    if (!numeric || !std::isfinite(speed) || speed <= 0) {
        printError(QStringLiteral("replay: --speed needs a number above 0, not \"%1\"").arg(parser.value("speed")));
        return 2;
    }
    const auto destination = resolveDestination(parser.value("to"));
    if (!destination) {
        printError(QStringLiteral("replay: \"%1\" is not an IPv4 HOST:PORT").arg(parser.value("to")));
        return 2;
    }
    int fd = sockets::openDatagramSocket();
    if (fd < 0) {
        printError(QStringLiteral("replay: ") + SystemError::fromErrno().description());
        return 1;
    }

    const bool fast = parser.isSet("fast");
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    std::optional<Timestamp> previous;
    std::chrono::duration<double, std::milli> offset{0};
    qint64 sent = 0, failed = 0;
    const bool read = forEachLogRecord(parser.positionalArguments().first(), [&](const UDPLogFormat::Record &record,
                                                                                 int number) {
        // Spacing between consecutive records; a record dated before its predecessor goes at once.
        if (previous && record.received > *previous)
            offset += std::chrono::duration<double, std::milli>(record.received - *previous) / speed;
        if (!previous || record.received > *previous)
            previous = record.received;
        if (!fast)
            std::this_thread::sleep_until(begin + std::chrono::duration_cast<Clock::duration>(offset));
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
    printLine(JsonObject().add("sent", sent).add("failed", failed).line());
    return failed == 0 ? 0 : 1;
}

int runBenchWsjtxUdp(const QStringList &args)
{
    const auto port = args.size() == 1 ? portNumber(args[0], 0) : std::nullopt;
    if (!port) {
        printError("usage: quorvel-tool bench wsjtx-udp PORT");
        return 2;
    }
    UDPInput input;
    qint64 decodes = 0;
    QElapsedTimer clock;
    qint64 first = -1, last = -1; // ms on clock of the first and the latest datagram
    input.onData = [&](const QByteArray &datagram, const UDPPeer &) {
        // Read as the pipeline reads every datagram: header, then the message at the current time.
        last = clock.elapsed();
        if (first < 0)
            first = last;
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
    printLine(JsonObject().add("listening", input.boundPort()).line());
    // Waits for the first datagram as long as it takes; ends one second after the latest.
    QTimer idle;
    QObject::connect(&idle, &QTimer::timeout, [&] {
        if (last >= 0 && clock.elapsed() - last >= 1000)
            QCoreApplication::quit();
    });
    idle.start(50);
    QCoreApplication::exec();
    input.stop();

    const double seconds = last > first ? double(last - first) / 1000.0 : 0.0;
    printLine(JsonObject()
                  .add("decodes", decodes)
                  .add("decodes_per_s", seconds > 0 ? double(decodes) / seconds : 0.0)
                  .line());
    return 0;
}

} // namespace quorvel
